// libFuzzer target for the profile reader: every input is put in a scratch AppFolder as
// BusinessInfo.txt and read the way start-up reads it. A damaged profile must be read as
// far as it goes: any failure escaping the reader, or a record without eight fields, is
// a finding.

#include "AppInfo.h"
#include "BusinessProfile.h"
#include "ProfileReading.h"
#include "RecordingDesktop.h"
#include "RuntimeError.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no scratch folder for the profile file\n");
        std::abort();
    }
    App::setAppFolder(folder.path());
    // A profile too large to read is told in a message box: recorded here, never shown.
    static RecordingDesktop desktop;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList fields;
    try {
        fields = readProfileFileFrom(bytes);
    } catch (const RuntimeError& failure) {
        std::fprintf(stderr, "the reader failed: %s\n", qPrintable(failure.message()));
        std::abort();
    }
    if (fields.size() != BusinessFieldCount) {
        std::fprintf(stderr, "the reader gave %d fields\n", int(fields.size()));
        std::abort();
    }
    return 0;
}
