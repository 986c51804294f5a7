/*
 * Defines, under GStreamer's own names and signatures, each GStreamer function the player calls,
 * so player code built against GStreamer's headers links to these definitions rather than to the
 * libraries themselves. Each body is one FORWARD line that hands the function's name as a string,
 * with its arguments unchanged, to the LazyLibrary that library() returns. Nothing here keeps
 * state beyond that one shared LazyLibrary, and no call order is imposed other than GStreamer's
 * own, such as gst_init coming before the rest.
 */
#include "player/gstreamer/GstLibrary.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

// Every forwarder goes through this function, so all of them share the one LazyLibrary that it
// builds on first use.
LazyLibrary &GstLibrary::library()
{
    // The three build-time sonames name the core, app and video libraries, in that order. A
    // function-local static is set up only once, even when two threads arrive here together. The
    // object is never deleted, so it is not destroyed at program exit and the libraries stay open.
    static LazyLibrary *library = new LazyLibrary( // never closed
        {REELCAST_GSTREAMER_SONAME, REELCAST_GSTAPP_SONAME, REELCAST_GSTVIDEO_SONAME});
    return *library;
}

// Each function the player calls hands the call to GStreamer's own.
#define FORWARD(function, ...) return GstLibrary::library().call<function>(#function __VA_OPT__(, ) __VA_ARGS__)

// FORWARD(gst_app_sink_pull_sample, appsink) becomes return
// GstLibrary::library().call<gst_app_sink_pull_sample>("gst_app_sink_pull_sample", appsink).
// Because of __VA_OPT__, this call with no arguments gets no trailing comma after the name string.
GType gst_app_sink_get_type()
{
    FORWARD(gst_app_sink_get_type);
}

GstSample *gst_app_sink_pull_sample(GstAppSink *appsink)
{
    FORWARD(gst_app_sink_pull_sample, appsink);
}

void gst_app_sink_set_callbacks(GstAppSink *appsink, GstAppSinkCallbacks *callbacks, gpointer user_data, GDestroyNotify notify)
{
    FORWARD(gst_app_sink_set_callbacks, appsink, callbacks, user_data, notify);
}

void gst_app_sink_set_caps(GstAppSink *appsink, const GstCaps *caps)
{
    FORWARD(gst_app_sink_set_caps, appsink, caps);
}

guint gst_bus_add_watch(GstBus *bus, GstBusFunc func, gpointer user_data)
{
    FORWARD(gst_bus_add_watch, bus, func, user_data);
}

GstCaps *gst_caps_from_string(const gchar *string)
{
    FORWARD(gst_caps_from_string, string);
}

GstElement *gst_element_factory_make(const gchar *factoryname, const gchar *name)
{
    FORWARD(gst_element_factory_make, factoryname, name);
}

GstBus *gst_element_get_bus(GstElement *element)
{
    FORWARD(gst_element_get_bus, element);
}

GstStateChangeReturn gst_element_get_state(GstElement *element, GstState *state, GstState *pending, GstClockTime timeout)
{
    FORWARD(gst_element_get_state, element, state, pending, timeout);
}

gboolean gst_element_query(GstElement *element, GstQuery *query)
{
    FORWARD(gst_element_query, element, query);
}

gboolean gst_element_query_duration(GstElement *element, GstFormat format, gint64 *duration)
{
    FORWARD(gst_element_query_duration, element, format, duration);
}

gboolean gst_element_query_position(GstElement *element, GstFormat format, gint64 *cur)
{
    FORWARD(gst_element_query_position, element, format, cur);
}

gboolean gst_element_seek(GstElement *element, gdouble rate, GstFormat format, GstSeekFlags flags, GstSeekType start_type, gint64 start, GstSeekType stop_type, gint64 stop)
{
    FORWARD(gst_element_seek, element, rate, format, flags, start_type, start, stop_type, stop);
}

GstStateChangeReturn gst_element_set_state(GstElement *element, GstState state)
{
    FORWARD(gst_element_set_state, element, state);
}

// Like every other definition here, gst_init goes through library(), so GStreamer's own rule that
// it must run before the other calls still applies.
void gst_init(int *argc, char **argv[])
{
    FORWARD(gst_init, argc, argv);
}

void gst_message_parse_buffering(GstMessage *message, gint *percent)
{
    FORWARD(gst_message_parse_buffering, message, percent);
}

void gst_message_parse_error(GstMessage *message, GError **gerror, gchar **debug)
{
    FORWARD(gst_message_parse_error, message, gerror, debug);
}

void gst_message_parse_error_details(GstMessage *message, const GstStructure **structure)
{
    FORWARD(gst_message_parse_error_details, message, structure);
}

void gst_mini_object_unref(GstMiniObject *mini_object)
{
    FORWARD(gst_mini_object_unref, mini_object);
}

// Freeing an object also goes through the loaded library, so objects are created and released by
// the same GStreamer code.
void gst_object_unref(gpointer object)
{
    FORWARD(gst_object_unref, object);
}

guint gst_query_get_n_buffering_ranges(GstQuery *query)
{
    FORWARD(gst_query_get_n_buffering_ranges, query);
}

GstQuery *gst_query_new_buffering(GstFormat format)
{
    FORWARD(gst_query_new_buffering, format);
}

GstQuery *gst_query_new_seeking(GstFormat format)
{
    FORWARD(gst_query_new_seeking, format);
}

void gst_query_parse_buffering_range(GstQuery *query, GstFormat *format, gint64 *start, gint64 *stop, gint64 *estimated_total)
{
    FORWARD(gst_query_parse_buffering_range, query, format, start, stop, estimated_total);
}

gboolean gst_query_parse_nth_buffering_range(GstQuery *query, guint index, gint64 *start, gint64 *stop)
{
    FORWARD(gst_query_parse_nth_buffering_range, query, index, start, stop);
}

void gst_query_parse_seeking(GstQuery *query, GstFormat *format, gboolean *seekable, gint64 *segment_start, gint64 *segment_end)
{
    FORWARD(gst_query_parse_seeking, query, format, seekable, segment_start, segment_end);
}

GstBuffer *gst_sample_get_buffer(GstSample *sample)
{
    FORWARD(gst_sample_get_buffer, sample);
}

GstCaps *gst_sample_get_caps(GstSample *sample)
{
    FORWARD(gst_sample_get_caps, sample);
}

gboolean gst_structure_get_uint(const GstStructure *structure, const gchar *fieldname, guint *value)
{
    FORWARD(gst_structure_get_uint, structure, fieldname, value);
}

gboolean gst_video_frame_map(GstVideoFrame *frame, const GstVideoInfo *info, GstBuffer *buffer, GstMapFlags flags)
{
    FORWARD(gst_video_frame_map, frame, info, buffer, flags);
}

void gst_video_frame_unmap(GstVideoFrame *frame)
{
    FORWARD(gst_video_frame_unmap, frame);
}

gboolean gst_video_info_from_caps(GstVideoInfo *info, const GstCaps *caps)
{
    // gst_video_info_from_caps forwards its result unchanged, so the caller still sees GStreamer's
    // FALSE when the caps cannot be read.
    FORWARD(gst_video_info_from_caps, info, caps);
}

