#include "EditableAdmission.h"

#include <algorithm>
#include <cstring>

#include <gtk/gtk.h>
#include <wx/string.h>

#include "PeerTextBounds.h"

namespace talvix::shell {

namespace {

wxString FromUtf8(const gchar* text, gint length = -1) {
    return wxString::FromUTF8(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
}

/// The class handler of "insert-text" for every GtkEntry: the toolkit's own
/// insertion, given the admitted text when what it was given would leave
/// the field unshapeable.
void OnEntryInsert(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer) {
    // A password is never shown, and changing it would lock its owner out.
    if (GTK_IS_ENTRY(editable) && !gtk_entry_get_visibility(GTK_ENTRY(editable))) {
        g_signal_chain_from_overridden_handler(editable, text, length, position);
        return;
    }
    gchar* chars = gtk_editable_get_chars(editable, 0, -1);
    const wxString current = FromUtf8(chars);
    g_free(chars);
    // A place before the start or past the end is the end, as the toolkit takes it.
    const size_t at = *position < 0 ? current.length() : std::min(static_cast<size_t>(*position), current.length());
    const wxString before = current.Left(at) + FromUtf8(text, length);
    const wxString candidate = before + current.Mid(at);
    if (glyphpad::IsShapeableWhileWritten(candidate)) {
        g_signal_chain_from_overridden_handler(editable, text, length, position);
        return;
    }
    // The field takes its text anew as admitted, the caret after what was put in.
    const wxString admitted = glyphpad::ShapeableText(candidate);
    gtk_editable_delete_text(editable, 0, -1);
    const wxScopedCharBuffer utf8 = admitted.utf8_str();
    gint start = 0;
    g_signal_chain_from_overridden_handler(editable, utf8.data(), static_cast<gint>(utf8.length()), &start);
    *position = static_cast<gint>(std::min(glyphpad::ShapeableText(before).length(), admitted.length()));
}

/// The class handler of "insert-text" for every GtkTextBuffer: the same for
/// the paragraph (the buffer's line) the insertion goes into.
void OnBufferInsert(GtkTextBuffer* buffer, GtkTextIter* location, const gchar* text, gint length, gpointer) {
    GtkTextIter start = *location;
    gtk_text_iter_set_line_offset(&start, 0);
    GtkTextIter end = *location;
    if (!gtk_text_iter_ends_line(&end)) gtk_text_iter_forward_to_line_end(&end);
    gchar* head = gtk_text_buffer_get_text(buffer, &start, location, TRUE);
    gchar* tail = gtk_text_buffer_get_text(buffer, location, &end, TRUE);
    const wxString before = FromUtf8(head) + FromUtf8(text, length);
    const wxString candidate = before + FromUtf8(tail);
    g_free(head);
    g_free(tail);
    if (glyphpad::IsShapeableWhileWritten(candidate)) {
        g_signal_chain_from_overridden_handler(buffer, location, text, length);
        return;
    }
    const wxString admitted = glyphpad::ShapeableText(candidate);
    const gint startOffset = gtk_text_iter_get_offset(&start);
    gtk_text_buffer_delete(buffer, &start, &end);
    GtkTextIter into;
    gtk_text_buffer_get_iter_at_offset(buffer, &into, startOffset);
    const wxScopedCharBuffer utf8 = admitted.utf8_str();
    g_signal_chain_from_overridden_handler(buffer, &into, utf8.data(), static_cast<gint>(utf8.length()));
    // The caller's place follows what it put in, as the toolkit's own insertion leaves it.
    const size_t shownBefore = std::min(glyphpad::ShapeableText(before).length(), admitted.length());
    gtk_text_buffer_get_iter_at_offset(buffer, location, startOffset + static_cast<gint>(shownBefore));
}

void Override(GType type, GCallback handler) {
    // The class defines (or takes on) the signal; it may not be set up yet.
    gpointer typeClass = g_type_class_ref(type);
    g_signal_override_class_handler("insert-text", type, handler);
    g_type_class_unref(typeClass);
}

}  // namespace

void AdmitEditableInput() {
    static bool admitting = false;
    if (admitting) return;
    admitting = true;
    // Every road in ends in this signal: the keys' and the menu's paste, the
    // middle button's, a drop, an input method's commit, the program's own
    // text. Its class handler is where the text goes in, after every handler
    // connected to it (wx's length check among them).
    Override(GTK_TYPE_ENTRY, G_CALLBACK(OnEntryInsert));
    Override(GTK_TYPE_TEXT_BUFFER, G_CALLBACK(OnBufferInsert));
}

}  // namespace talvix::shell
