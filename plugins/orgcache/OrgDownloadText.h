#pragma once
// The text of a downloaded organisation chunk: base64, records and fields.
#include <array>
#include <string>
#include <vector>

#include <wx/strconv.h>
#include <wx/string.h>

namespace orgcache {

/// Fields of one user record; text beyond the last is ignored.
constexpr int kRecordFields = 18;
using RecordFields = std::array<wxString, kRecordFields>;

/// Standard base64 with "=" padding; characters outside the alphabet are
/// skipped. The bytes up to the first zero byte, or all of them.
std::string DecodeBase64(const std::string& text);

/// The records of a chunk: the texts before each "||". Text after the last
/// "||" is not a record; a text without "||" holds none.
std::vector<wxString> SplitRecords(const wxString& text);

/// The "%%"-separated fields of a record, numbered from 0; missing ones empty.
RecordFields SplitFields(const wxString& record);

/// An optional "+" or "-" followed by decimal digits only; empty counts too.
bool IsNumericText(const wxString& text);
/// The leading decimal number of a text (sign allowed), 0 when none;
/// values beyond int are clamped.
int DecimalValue(const wxString& text);

/// The decoded bytes as text in `conv`. The chunk converts whole; when that
/// fails each "||"-separated record converts alone, bytes that do not
/// convert becoming U+FFFD, and `*lossy` is set.
wxString ConvertChunk(const std::string& bytes, const wxMBConv& conv, bool* lossy);

}  // namespace orgcache
