#pragma once
// Secrets at rest: the desktop keyring when one runs, else the "PWv1" form.
#include <wx/string.h>

namespace chatkernel {

/// AES-256-GCM with the per-user key file `<app>/secret.key` (0600), stored
/// as "PWv1:" + base64(nonce | ciphertext | tag). Empty text stays empty.
wxString ProtectText(const wxString& plain);
/// Reverses ProtectText. A text not in the protected form reads back
/// unchanged; a tampered or foreign one reads as empty.
wxString UnprotectText(const wxString& stored);
bool IsProtectedText(const wxString& text);

/// Whether the desktop keyring is used: a session bus is set and
/// TALVIX_NO_KEYRING is not.
bool KeyringWanted();

/// Stores `secret` under (`item`, `field`). Answers what the caller writes
/// to its file: "" when the keyring took it, else the PWv1 form.
wxString StoreSecret(const wxString& item, const wxString& field, const wxString& secret);
/// Reads what StoreSecret stored; `stored` is what the caller's file holds.
wxString LoadSecret(const wxString& item, const wxString& field, const wxString& stored);
void DeleteSecret(const wxString& item, const wxString& field);

}  // namespace chatkernel
