#pragma once
// Text the user puts into an editable field of the toolkit (pasted with the
// keys, the context menu or the middle button, dropped, committed by an
// input method, set by the program) reaches the shaper only as the
// admission keeps it (glyphpad::ShapeableText): a pasted line of
// unbalanced direction controls crashes the bidi library Debian 12 ships,
// and a long run of marks freezes the shaper.

namespace talvix::shell {

/// Takes every insertion into a GtkEntry (text fields, combo boxes, search
/// and spin fields) and a GtkTextBuffer (multi-line fields) through the
/// admission, for the whole process: an insertion that would leave its
/// paragraph unshapeable puts the paragraph in as admitted, the excess
/// direction controls shown as codes and long clusters folded. Once per
/// process; later calls do nothing.
void AdmitEditableInput();

}  // namespace talvix::shell
