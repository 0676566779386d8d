// libFuzzer entry: the serialized settings map reader, and the filtered form of what it reads.
#include <QByteArray>
#include <cstdint>

#include "migration/utils/java_serialization_reader.h"
#include "migration/utils/legacy_prefs_normalizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const auto map = korvel::parseJavaSerializedHashMap(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        (void)korvel::_toPrefsXml(map);
    } catch (const korvel::LegacyFormatException &) {
    }
    return 0;
}
