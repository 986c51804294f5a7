// libebook first: Qt's keywords must not meet GLib's headers.
#include <libebook/libebook.h>

#include "EdsPeopleReader.h"

#include <QString>
#include <initializer_list>

namespace {

// A book is read as it is now, without waiting for it to count as on line (which never happens
// where the desktop counts as off line, and then costs the whole wait): libebook's "do not wait"
// value. A network book answers from its cache then.
constexpr guint32 ConnectSeconds = 0xFFFFFFFFu;

// A null pointer, as libebook gives for an empty field, becomes an empty QString, so fields can be
// passed in without a check.
QString text(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// The error's text, which the GError then no longer needs.
QString failure(const char *what, GError *&error)
{
    QString message = QString::fromUtf8(what);
    // A call can fail without setting an error, and then the message is the bare description.
    // g_clear_error frees the error and nulls the pointer, so the same variable can go to the next
    // libebook call, which GLib requires to be null.
    if (error) {
        message += QStringLiteral(": ") + text(error->message);
        g_clear_error(&error);
    }
    return message;
}

AddressBookPerson personFrom(EContact *contact)
{
    AddressBookPerson person;
    // Full name, then nickname, then organisation: the first whose cleaned text is not empty wins.
    // If all three are blank, the name keeps the organisation's raw text.
    for (const EContactField field : {E_CONTACT_FULL_NAME, E_CONTACT_NICKNAME, E_CONTACT_ORG}) {
        person.name = text(static_cast<const char *>(e_contact_get_const(contact, field)));
        if (!AddressBookListing::cleaned(person.name).isEmpty())
            break;
    }
    // e_contact_get returns a fresh list of copied strings, which the caller frees, unlike the
    // const field reads above.
    auto *emails = static_cast<GList *>(e_contact_get(contact, E_CONTACT_EMAIL));
    for (GList *item = emails; item; item = item->next)
        person.emails.append(text(static_cast<const char *>(item->data)));
    g_list_free_full(emails, g_free);
    return person;
}

} // namespace

AddressBookListing EdsPeopleReader::probe()
{
    GError *error = nullptr;
    ESourceRegistry *registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry)
        return AddressBookListing::unavailable(failure("the address-book sources did not answer", error));
    AddressBookListing result = AddressBookListing::available();
    // Only the default book is checked: it is opened and closed again at once.
    if (ESource *source = e_source_registry_ref_default_address_book(registry)) {
        EClient *client = e_book_client_connect_sync(source, ConnectSeconds, nullptr, &error);
        if (client)
            g_object_unref(client);
        else
            result = AddressBookListing::unavailable(failure("the address book did not open", error));
        g_object_unref(source);
    } else {
        result = AddressBookListing::unavailable(QStringLiteral("no address book"));
    }
    g_object_unref(registry);
    return result;
}

AddressBookListing EdsPeopleReader::readPeople()
{
    GError *error = nullptr;
    ESourceRegistry *registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry)
        return AddressBookListing::unavailable(failure("the address-book sources did not answer", error));
    // One query for contacts that have an e-mail field, turned into its string form once and
    // reused for every book.
    EBookQuery *query = e_book_query_field_exists(E_CONTACT_EMAIL);
    gchar *sexp = e_book_query_to_string(query);
    e_book_query_unref(query);

    QList<AddressBookPerson> people;
    int booksRead = 0;
    QString firstFailure = QStringLiteral("no address book");
    GList *sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_ADDRESS_BOOK);
    for (GList *item = sources; item; item = item->next) {
        auto *source = static_cast<ESource *>(item->data);
        EClient *client = e_book_client_connect_sync(source, ConnectSeconds, nullptr, &error);
        if (!client) {
            const QString why = failure("an address book did not open", error);
            // Every failure while no book has been read replaces the message, so if all books
            // fail, the last failure is reported. Once a book has been read, the message is no
            // longer used.
            if (booksRead == 0)
                firstFailure = why;
            continue;
        }
        GSList *contacts = nullptr;
        if (e_book_client_get_contacts_sync(reinterpret_cast<EBookClient *>(client), sexp, &contacts, nullptr, &error)) {
            ++booksRead;
            for (GSList *contact = contacts; contact; contact = contact->next)
                people.append(personFrom(static_cast<EContact *>(contact->data)));
        } else {
            const QString why = failure("an address book could not be read", error);
            if (booksRead == 0)
                firstFailure = why;
        }
        // contacts stays null when the read failed, so this free is harmless then too.
        g_slist_free_full(contacts, g_object_unref);
        g_object_unref(client);
    }
    g_list_free_full(sources, g_object_unref);
    g_free(sexp);
    g_object_unref(registry);
    // One readable book is enough: failures in the others are dropped, and a book with no matching
    // contacts still gives an available, empty list.
    if (booksRead == 0)
        return AddressBookListing::unavailable(firstFailure);
    return AddressBookListing::available(people);
}
