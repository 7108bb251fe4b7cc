/*
 * Keeps the call list as a small text file that is read whole and rewritten whole. Parse and
 * FormatLine are the two directions of one format: seconds, tab, "in" or "out", tab, number. Add
 * and Clear edit the text through UpdateFileLocked, while Load only reads and turns the order
 * round. All three start from RecordFile, whose empty answer makes them stop without touching a
 * file.
 */
#include "PhoneRecordStore.h"

#include <sstream>

#include "DaxJabberJob.h"
#include "LockedFile.h"

namespace {
const char* DirectionName(PhoneCallRecord::Direction direction) {
    return direction == PhoneCallRecord::Incoming ? "in" : "out";
}
}  // namespace

wxString PhoneRecordStore::RecordFile() {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    if (job->GetMyJid().empty()) return wxString();
    return job->GetUserLocal() + "/phonerecords.txt";
}

std::string PhoneRecordStore::FormatLine(const PhoneCallRecord& record) {
    std::string number = record.number.utf8_string();
    // Working on bytes does not harm UTF-8: each byte of a multi-byte character is 0x80 or higher,
    // so none matches.
    for (char& c : number)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return std::to_string(static_cast<long long>(record.time.GetTicks())) + "\t" + DirectionName(record.direction) +
           "\t" + number + "\n";
}

std::vector<PhoneCallRecord> PhoneRecordStore::Parse(const std::string& text) {
    std::vector<PhoneCallRecord> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find('\t');
        // Without a first tab the "not found" value is passed on, so one check covers both tabs.
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        const std::string when = line.substr(0, first);
        const std::string direction = line.substr(first + 1, second - first - 1);
        // Twelve digits always fit a long long, so std::stoll below can neither overflow nor throw
        // on a damaged line.
        if (when.empty() || when.size() > 12 || when.find_first_not_of("0123456789") != std::string::npos) continue;
        if (direction != "in" && direction != "out") continue;
        PhoneCallRecord record;
        record.time = wxDateTime(static_cast<time_t>(std::stoll(when)));
        record.direction = direction == "in" ? PhoneCallRecord::Incoming : PhoneCallRecord::Outgoing;
        record.number = wxString::FromUTF8(line.substr(second + 1));
        if (record.number.empty()) continue;
        records.push_back(record);
    }
    return records;
}

std::vector<PhoneCallRecord> PhoneRecordStore::Load() {
    const wxString file = RecordFile();
    std::string text;
    if (file.empty() || !talvix::ReadWholeFile(file.utf8_string(), &text)) return {};
    std::vector<PhoneCallRecord> records = Parse(text);
    return {records.rbegin(), records.rend()};
}

bool PhoneRecordStore::Add(PhoneCallRecord::Direction direction, const wxString& number) {
    const wxString file = RecordFile();
    if (file.empty() || number.empty()) return false;
    PhoneCallRecord record;
    record.time = wxDateTime::Now();
    record.direction = direction;
    record.number = number;
    return talvix::UpdateFileLocked(file.utf8_string(), [&](std::string& text) {
        // Parsed anew from the text handed in, so calls added since any earlier Load are kept;
        // lines that do not parse vanish with this rewrite.
        std::vector<PhoneCallRecord> records = Parse(text);
        records.push_back(record);
        // Records are oldest first, so the surplus goes from the front: with 200 kept and one
        // added, 201 - 200 = 1 and writing starts at index 1.
        const size_t drop = records.size() > kMaxRecords ? records.size() - kMaxRecords : 0;
        text.clear();
        for (size_t i = drop; i < records.size(); ++i) text += FormatLine(records[i]);
        return true;
    });
}

bool PhoneRecordStore::Clear() {
    const wxString file = RecordFile();
    if (file.empty()) return false;
    return talvix::UpdateFileLocked(file.utf8_string(), [](std::string& text) {
        text.clear();
        return true;
    });
}
