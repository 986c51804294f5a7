/*
 * Defines libvlc's C functions under their own names and signatures, so the player links against
 * these wrappers instead of against libvlc itself. Every wrapper reaches libvlc through one shared
 * LazyLibrary, made on the first call that needs it and named by REELCAST_LIBVLC_SONAME. No
 * wrapper keeps state of its own or changes arguments or results: each returns exactly what the
 * library's call gives back, so the player's code reads as if it called libvlc directly.
 */
#include "player/vlc/VlcLibrary.h"

#include <vlc/vlc.h>

// The one shared handle. A function-local static is initialised once, even when the first calls
// race on several threads.
LazyLibrary &VlcLibrary::library()
{
    // Made with new and never deleted, so no destructor runs at exit while another thread, such as
    // a background stop, may still be inside libvlc.
    static LazyLibrary *library = new LazyLibrary({REELCAST_LIBVLC_SONAME}); // never closed
    return *library;
}

// Each function the player calls hands the call to libvlc's own.
#define FORWARD(function, ...) return VlcLibrary::library().call<function>(#function __VA_OPT__(, ) __VA_ARGS__)

// Inside each wrapper, the function named as FORWARD's first argument is the wrapper itself, since
// it shares the declaration's name. It supplies the signature as the template argument, while the
// stringized name names libvlc's function of the same name.
int libvlc_audio_get_track(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_audio_get_track, p_mi);
}

libvlc_track_description_t *libvlc_audio_get_track_description(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_audio_get_track_description, p_mi);
}

int libvlc_audio_output_set(libvlc_media_player_t *p_mi, const char *psz_name)
{
    FORWARD(libvlc_audio_output_set, p_mi, psz_name);
}

int libvlc_audio_set_track(libvlc_media_player_t *p_mi, int i_track)
{
    FORWARD(libvlc_audio_set_track, p_mi, i_track);
}

int libvlc_audio_set_volume(libvlc_media_player_t *p_mi, int i_volume)
{
    FORWARD(libvlc_audio_set_volume, p_mi, i_volume);
}

// With no arguments, __VA_OPT__ drops the comma, so this expands to
// call<libvlc_errmsg>("libvlc_errmsg").
const char *libvlc_errmsg()
{
    FORWARD(libvlc_errmsg);
}

// user_data is handed back to the callback as is. The callback runs on libvlc's threads, which is
// why the engine's handler only re-posts events to the main thread.
int libvlc_event_attach(libvlc_event_manager_t *p_event_manager, libvlc_event_type_t i_event_type, libvlc_callback_t f_callback, void *user_data)
{
    FORWARD(libvlc_event_attach, p_event_manager, i_event_type, f_callback, user_data);
}

// Must be given the same event type, callback and user data as the attach it undoes.
void libvlc_event_detach(libvlc_event_manager_t *p_event_manager, libvlc_event_type_t i_event_type, libvlc_callback_t f_callback, void *p_user_data)
{
    FORWARD(libvlc_event_detach, p_event_manager, i_event_type, f_callback, p_user_data);
}

void libvlc_log_get_context(const libvlc_log_t *ctx, const char **module, const char **file, unsigned *line)
{
    FORWARD(libvlc_log_get_context, ctx, module, file, line);
}

void libvlc_log_get_object(const libvlc_log_t *ctx, const char **name, const char **header, uintptr_t *id)
{
    FORWARD(libvlc_log_get_object, ctx, name, header, id);
}

void libvlc_log_set(libvlc_instance_t *p_instance, libvlc_log_cb cb, void *data)
{
    FORWARD(libvlc_log_set, p_instance, cb, data);
}

libvlc_event_manager_t *libvlc_media_event_manager(libvlc_media_t *p_md)
{
    FORWARD(libvlc_media_event_manager, p_md);
}

libvlc_time_t libvlc_media_get_duration(libvlc_media_t *p_md)
{
    FORWARD(libvlc_media_get_duration, p_md);
}

libvlc_media_parsed_status_t libvlc_media_get_parsed_status(libvlc_media_t *p_md)
{
    FORWARD(libvlc_media_get_parsed_status, p_md);
}

int libvlc_media_list_add_media(libvlc_media_list_t *p_ml, libvlc_media_t *p_md)
{
    FORWARD(libvlc_media_list_add_media, p_ml, p_md);
}

// Pairs with libvlc_media_list_unlock below; the list stays locked for other users until that
// call.
void libvlc_media_list_lock(libvlc_media_list_t *p_ml)
{
    FORWARD(libvlc_media_list_lock, p_ml);
}

libvlc_media_list_t *libvlc_media_list_new(libvlc_instance_t *p_instance)
{
    FORWARD(libvlc_media_list_new, p_instance);
}

libvlc_media_list_player_t *libvlc_media_list_player_new(libvlc_instance_t *p_instance)
{
    FORWARD(libvlc_media_list_player_new, p_instance);
}

void libvlc_media_list_player_play(libvlc_media_list_player_t *p_mlp)
{
    FORWARD(libvlc_media_list_player_play, p_mlp);
}

void libvlc_media_list_player_release(libvlc_media_list_player_t *p_mlp)
{
    FORWARD(libvlc_media_list_player_release, p_mlp);
}

void libvlc_media_list_player_set_media_list(libvlc_media_list_player_t *p_mlp, libvlc_media_list_t *p_mlist)
{
    FORWARD(libvlc_media_list_player_set_media_list, p_mlp, p_mlist);
}

// Lets the list player drive a media player made separately, so the engine keeps its own player
// handle for its callbacks and queries.
void libvlc_media_list_player_set_media_player(libvlc_media_list_player_t *p_mlp, libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_media_list_player_set_media_player, p_mlp, p_mi);
}

// Carries the engine's repeat choice; libvlc offers no getter, so the engine remembers the mode it
// last set.
void libvlc_media_list_player_set_playback_mode(libvlc_media_list_player_t *p_mlp, libvlc_playback_mode_t e_mode)
{
    FORWARD(libvlc_media_list_player_set_playback_mode, p_mlp, e_mode);
}

void libvlc_media_list_player_stop(libvlc_media_list_player_t *p_mlp)
{
    FORWARD(libvlc_media_list_player_stop, p_mlp);
}

void libvlc_media_list_release(libvlc_media_list_t *p_ml)
{
    FORWARD(libvlc_media_list_release, p_ml);
}

void libvlc_media_list_unlock(libvlc_media_list_t *p_ml)
{
    FORWARD(libvlc_media_list_unlock, p_ml);
}

libvlc_media_t *libvlc_media_new_location(libvlc_instance_t *p_instance, const char *psz_mrl)
{
    FORWARD(libvlc_media_new_location, p_instance, psz_mrl);
}

void libvlc_media_parse_stop(libvlc_media_t *p_md)
{
    FORWARD(libvlc_media_parse_stop, p_md);
}

// The timeout bounds the parse; a parse that runs out reports a finished status rather than a
// parsed one.
int libvlc_media_parse_with_options(libvlc_media_t *p_md, libvlc_media_parse_flag_t parse_flag, int timeout)
{
    FORWARD(libvlc_media_parse_with_options, p_md, parse_flag, timeout);
}

libvlc_event_manager_t *libvlc_media_player_event_manager(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_media_player_event_manager, p_mi);
}

libvlc_time_t libvlc_media_player_get_length(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_media_player_get_length, p_mi);
}

float libvlc_media_player_get_position(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_media_player_get_position, p_mi);
}

float libvlc_media_player_get_rate(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_media_player_get_rate, p_mi);
}

libvlc_time_t libvlc_media_player_get_time(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_media_player_get_time, p_mi);
}

int libvlc_media_player_is_playing(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_media_player_is_playing, p_mi);
}

int libvlc_media_player_is_seekable(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_media_player_is_seekable, p_mi);
}

libvlc_media_player_t *libvlc_media_player_new(libvlc_instance_t *p_libvlc_instance)
{
    FORWARD(libvlc_media_player_new, p_libvlc_instance);
}

void libvlc_media_player_release(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_media_player_release, p_mi);
}

void libvlc_media_player_set_pause(libvlc_media_player_t *mp, int do_pause)
{
    FORWARD(libvlc_media_player_set_pause, mp, do_pause);
}

void libvlc_media_player_set_position(libvlc_media_player_t *p_mi, float f_pos)
{
    FORWARD(libvlc_media_player_set_position, p_mi, f_pos);
}

int libvlc_media_player_set_rate(libvlc_media_player_t *p_mi, float rate)
{
    FORWARD(libvlc_media_player_set_rate, p_mi, rate);
}

void libvlc_media_player_set_time(libvlc_media_player_t *p_mi, libvlc_time_t i_time)
{
    FORWARD(libvlc_media_player_set_time, p_mi, i_time);
}

void libvlc_media_player_stop(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_media_player_stop, p_mi);
}

void libvlc_media_release(libvlc_media_t *p_md)
{
    FORWARD(libvlc_media_release, p_md);
}

// Fills *tracks with an array the caller owns and returns its length; that same count must be
// passed to libvlc_media_tracks_release.
unsigned libvlc_media_tracks_get(libvlc_media_t *p_md, libvlc_media_track_t ***tracks)
{
    FORWARD(libvlc_media_tracks_get, p_md, tracks);
}

// Frees the array from libvlc_media_tracks_get together with every track in it.
void libvlc_media_tracks_release(libvlc_media_track_t **p_tracks, unsigned i_count)
{
    FORWARD(libvlc_media_tracks_release, p_tracks, i_count);
}

libvlc_instance_t *libvlc_new(int argc, const char *const *argv)
{
    FORWARD(libvlc_new, argc, argv);
}

// Frees a whole list returned by libvlc_audio_get_track_description or
// libvlc_video_get_spu_description, following each entry's link to the next.
void libvlc_track_description_list_release(libvlc_track_description_t *p_track_description)
{
    FORWARD(libvlc_track_description_list_release, p_track_description);
}

// num picks the video output, 0 being the first; a nonzero result means that output does not exist
// (yet), and the sizes are then not to be read.
int libvlc_video_get_size(libvlc_media_player_t *p_mi, unsigned num, unsigned *px, unsigned *py)
{
    FORWARD(libvlc_video_get_size, p_mi, num, px, py);
}

int libvlc_video_get_spu(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_video_get_spu, p_mi);
}

libvlc_track_description_t *libvlc_video_get_spu_description(libvlc_media_player_t *p_mi)
{
    FORWARD(libvlc_video_get_spu_description, p_mi);
}

// opaque is handed to the lock, unlock and display callbacks, which libvlc calls on its own video
// thread.
void libvlc_video_set_callbacks(libvlc_media_player_t *mp, libvlc_video_lock_cb lock, libvlc_video_unlock_cb unlock, libvlc_video_display_cb display, void *opaque)
{
    FORWARD(libvlc_video_set_callbacks, mp, lock, unlock, display, opaque);
}

// The setup callback chooses the chroma, the size and the plane layout before the first picture,
// so it has to be installed before playback starts.
void libvlc_video_set_format_callbacks(libvlc_media_player_t *mp, libvlc_video_format_cb setup, libvlc_video_cleanup_cb cleanup)
{
    FORWARD(libvlc_video_set_format_callbacks, mp, setup, cleanup);
}

// An id of -1 turns subtitles off, matching the "Disable" entry in the engine's track lists.
int libvlc_video_set_spu(libvlc_media_player_t *p_mi, int i_spu)
{
    FORWARD(libvlc_video_set_spu, p_mi, i_spu);
}

