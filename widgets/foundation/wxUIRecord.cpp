#include "wxUIRecord.h"

#include <ctime>

const char* const wxUIRecord::BuildTimeColumn = "BUILD_TIME";

namespace {
long Now() { return static_cast<long>(std::time(nullptr)); }
}  // namespace

wxUIRecord::wxUIRecord() { SetLong(BuildTimeColumn, Now()); }

wxUIRecord::wxUIRecord(const wxUIRecord& other) : wxRecordBase(other) { SetLong(BuildTimeColumn, Now()); }

wxUIRecord& wxUIRecord::operator=(const wxUIRecord& other) {
    Copy(other);
    return *this;
}

long wxUIRecord::GetTime() const { return GetLong(BuildTimeColumn, 0); }
