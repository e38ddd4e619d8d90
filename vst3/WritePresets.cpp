// Writes the factory presets as VST3 preset files, for hosts that look for a
// maker's presets in the system's preset folders:
//   OUT/<category>/<name>.vstpreset
// Built for the machine running the build, also for cross builds: the files
// are the same bytes on every system.
//
// A file, little-endian: "VST3", the format's version 1, the class id as 32
// hexadecimal digits, the chunk list's offset (64 bits); then the chunks: the
// component state ("Comp", the preset's own layout) and the preset's
// description ("Info", XML); then the list: "List", the number of chunks,
// and for each its id, offset and size (64 bits each).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridge/SavedPreset.h"
#include "effect/ParfelleIdentity.h"
#include "effect/ParfellePresets.h"
#include "vst3/Vst3Identity.h"

namespace {

void put(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

std::string escaped(const char* text)
{
    std::string out;
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *c;
        }
    }
    return out;
}

std::vector<uint8_t> presetFile(const FactoryPreset& preset)
{
    char classId[33];
    std::snprintf(classId, sizeof classId, "%08X%08X%08X%08X", vst3id::kClassId[0], vst3id::kClassId[1],
                  vst3id::kClassId[2], vst3id::kClassId[3]);
    bridge::SavedPreset saved;
    saved.setName(preset.name);
    for (int p = 0; p < kParfelleParameterCount; ++p) saved.values[p] = preset.values[p];
    const std::vector<uint8_t> component = saved.encode();
    const auto attribute = [](const char* id, const std::string& value, bool fixed) {
        return std::string("\t<Attr id=\"") + id + "\" value=\"" + value + "\" type=\"string\"" +
               (fixed ? " flags=\"writeProtected\"" : "") + "/>\n";
    };
    const std::string info = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n") +
                             attribute("MediaType", "VstPreset", true) +
                             attribute("PlugInName", escaped(kParfelleName), true) +
                             attribute("PlugInCategory", escaped(vst3id::kSubCategories), true) +
                             attribute("MusicalCategory", escaped(preset.category), false) + "</MetaInfo>\n";

    constexpr uint64_t kHeaderBytes = 48;
    std::vector<uint8_t> out;
    put(out, "VST3");
    put(out, 1, 4);
    put(out, classId);
    const uint64_t listAt = kHeaderBytes + component.size() + info.size();
    put(out, listAt, 8);
    out.insert(out.end(), component.begin(), component.end());
    put(out, info);
    put(out, "List");
    put(out, 2, 4);
    put(out, "Comp");
    put(out, kHeaderBytes, 8);
    put(out, component.size(), 8);
    put(out, "Info");
    put(out, kHeaderBytes + component.size(), 8);
    put(out, info.size(), 8);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT-FOLDER\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    for (const FactoryPreset& preset : kFactoryPresets) {
        const fs::path folder = fs::path(argv[1]) / preset.category;
        std::error_code failed;
        fs::create_directories(folder, failed);
        const fs::path file = folder / (std::string(preset.name) + ".vstpreset");
        const std::vector<uint8_t> bytes = presetFile(preset);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (failed || !out) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
