// Replays the profile-reader fuzz target over its corpus, once per input, the way libFuzzer
// replays a folder of inputs; built with any compiler and run by CTest (under the sanitizer
// build too). Besides the folders given, it replays inputs at the size caps: the profile's
// 1 MB limit and the 16 MB that the file table reads at most. `--write-cap-inputs FOLDER`
// writes those inputs out for a libFuzzer run instead.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <utility>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr qsizetype MB = 1024 * 1024;

// A whole record followed by junk, and a quote opened at the start that never closes (the
// reader then takes the rest of the file as one field), each just under, at and over a cap.
QList<std::pair<QString, QByteArray>> capInputs() {
    const QByteArray record("\"Ace Co\",\"\",\"\",\"\",\"NY\",\"\",\"\",\"\"\r\n");
    QList<std::pair<QString, QByteArray>> inputs;
    for (const qsizetype cap : {MB, 16 * MB}) {
        for (const qsizetype size : {cap - 1, cap, cap + 1}) {
            const QString tag = QStringLiteral("%1-bytes").arg(size);
            QByteArray trailing = record;
            trailing.append(QByteArray(size - record.size(), 'x'));
            inputs.append({QStringLiteral("cap-record-then-junk-") + tag, trailing});
            QByteArray unclosed(size, 'A');
            unclosed[0] = '"';
            inputs.append({QStringLiteral("cap-unclosed-quote-") + tag, unclosed});
        }
    }
    return inputs;
}

int replay(const QString& name, const QByteArray& bytes) {
    std::printf("%s (%lld bytes)\n", qPrintable(name), static_cast<long long>(bytes.size()));
    std::fflush(stdout);
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                  size_t(bytes.size()));
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && QByteArray(argv[1]) == "--write-cap-inputs") {
        const QDir folder(QString::fromLocal8Bit(argv[2]));
        for (const auto& [name, bytes] : capInputs()) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
        return 0;
    }

    LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const QDir folder(QString::fromLocal8Bit(argv[i]));
        const QStringList names = folder.entryList(QDir::Files, QDir::Name);
        if (names.isEmpty()) {
            std::fprintf(stderr, "no inputs in %s\n", argv[i]);
            return 1;
        }
        for (const QString& name : names) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            replay(name, file.readAll());
            ++replayed;
        }
    }
    for (const auto& [name, bytes] : capInputs()) {
        replay(name, bytes);
        ++replayed;
    }
    // The target aborts on a finding, so getting here means every input passed.
    std::printf("%d inputs replayed, no finding\n", replayed);
    return 0;
}
