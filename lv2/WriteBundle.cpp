// Writes the LV2 bundle's data files from the effect's parameter table and
// programs: manifest.ttl, Parfelle.ttl (plug-in, ports, editor) and
// presets.ttl. Run at build time: parfelle-lv2-data BUNDLE_DIR BINARY_NAME
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/ParameterList.h"
#include "bridge/SavedPreset.h"
#include "effect/HaldParfelle.h"
#include "effect/ParfelleIdentity.h"
#include "effect/ParfellePresets.h"
#include "lv2/Lv2Ports.h"

namespace {

// The fewest decimals that read back as the same float, always with a
// point or an exponent so that Turtle reads a decimal or double.
std::string number(float value)
{
    char text[40];
    bool exact = false;
    for (int decimals = 1; decimals <= 9 && !exact; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        exact = std::strtof(text, nullptr) == value;
    }
    if (!exact) std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string s(text);
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

const char* unitUri(int32_t unit)
{
    switch (unit) {
    case kUnitSeconds: return "units:s";
    case kUnitPercent: return "units:pc";
    case kUnitHertz: return "units:hz";
    case kUnitBeats: return "units:beat";
    default: return nullptr;
    }
}

const char* const kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                              "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                              "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                              "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                              "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                              "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                              "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
                              "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                              "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                              "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
                              "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

std::string uri(const char* text) { return std::string("<") + text + ">"; }
std::string presetUri(int program)
{
    return uri((std::string(lv2port::kPresetUriPrefix) + std::to_string(program + 1)).c_str());
}

void controlPort(std::ostream& out, int p)
{
    const ParameterInfo& row = kParfelleParameters[p];
    const bridge::ParameterDescription d = bridge::describeParameter(p);
    const ParameterTexts& texts = d.texts;
    out << "[\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << p << " ;\n"
        << "        lv2:symbol " << quoted(lv2port::symbol(p)) << " ;\n"
        << "        lv2:name " << quoted(row.name) << " ;\n"
        << "        lv2:default " << number(row.defaultValue) << " ;\n"
        << "        lv2:minimum " << number(row.minimum) << " ;\n"
        << "        lv2:maximum " << number(row.maximum);
    if (const char* unit = unitUri(row.unit)) out << " ;\n        units:unit " << unit;

    std::string properties;
    const auto add = [&properties](const char* property) {
        properties += properties.empty() ? "" : " , ";
        properties += property;
    };
    if (d.isSwitch) add("lv2:toggled");
    if (d.isOneShot) add("pprops:trigger");
    if (d.isInteger) add("lv2:integer");
    if (d.isList) add("lv2:enumeration");
    if (d.isLogarithmic) add("pprops:logarithmic");
    if (!properties.empty()) out << " ;\n        lv2:portProperty " << properties;

    for (int i = 0; i < texts.count; ++i)
        out << (i == 0 ? " ;\n        lv2:scalePoint " : " , ") << "[ rdfs:label " << quoted(texts.names[i])
            << " ; rdf:value " << number(row.minimum + static_cast<float>(i)) << " ]";
    out << "\n    ]";
}

void audioPort(std::ostream& out, uint32_t index, bool input, const char* symbol, const char* name)
{
    out << "[\n        a lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << quoted(symbol) << " ;\n"
        << "        lv2:name " << quoted(name) << "\n    ]";
}

std::string pluginData(const std::string& binary)
{
    std::ostringstream out;
    out << kPrefixes;
    out << uri(lv2port::kPluginUri) << "\n"
        << "    a lv2:Plugin , lv2:DelayPlugin , doap:Project ;\n"
        << "    doap:name " << quoted(kParfelleName) << " ;\n"
        << "    doap:maintainer [ foaf:name " << quoted(kParfelleVendor) << " ; foaf:homepage "
        << uri(kParfelleVendorAddress) << " ] ;\n"
        << "    lv2:minorVersion " << PARFELLE_VERSION_MINOR << " ;\n"
        << "    lv2:microVersion " << PARFELLE_VERSION_PATCH << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui " << uri(lv2port::kUiUri) << " ;\n"
        << "    lv2:port ";
    for (int p = 0; p < kParfelleParameterCount; ++p) {
        controlPort(out, p);
        out << " , ";
    }
    audioPort(out, lv2port::kAudioInLeft, true, "in_l", "In Left");
    out << " , ";
    audioPort(out, lv2port::kAudioInRight, true, "in_r", "In Right");
    out << " , ";
    audioPort(out, lv2port::kAudioOutLeft, false, "out_l", "Out Left");
    out << " , ";
    audioPort(out, lv2port::kAudioOutRight, false, "out_r", "Out Right");
    out << " , [\n        a lv2:InputPort , atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports time:Position ;\n"
        << "        lv2:portProperty lv2:connectionOptional ;\n"
        << "        lv2:index " << lv2port::kTimePosition << " ;\n"
        << "        lv2:symbol \"time\" ;\n"
        << "        lv2:name \"Host Transport\"\n    ] , [\n"
        // The host's bypass: 0 bypasses (the plug-in cross-fades to its input).
        << "        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << lv2port::kEnabled << " ;\n"
        << "        lv2:symbol \"enabled\" ;\n"
        << "        lv2:name \"Enabled\" ;\n"
        << "        lv2:designation lv2:enabled ;\n"
        << "        lv2:default 1 ;\n"
        << "        lv2:minimum 0 ;\n"
        << "        lv2:maximum 1 ;\n"
        << "        lv2:portProperty lv2:toggled , lv2:integer\n    ] .\n\n";

    out << uri(lv2port::kUiUri) << "\n"
        << "    a ui:X11UI ;\n"
        << "    ui:binary <" << binary << "> ;\n"
        << "    lv2:requiredFeature ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:optionalFeature ui:touch , ui:resize , ui:idleInterface , opts:options , urid:map ;\n"
        << "    opts:supportedOption ui:scaleFactor ;\n"
        << "    lv2:extensionData ui:idleInterface , opts:interface .\n";
    return out.str();
}

struct Programs
{
    std::string names[HaldAuBase::kProgramCount];
    float values[HaldAuBase::kProgramCount][kParfelleParameterCount];
};

intptr_t VST_CALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

Programs readPrograms()
{
    Programs programs;
    HaldParfelle effect(quietHost);
    for (int i = 0; i < HaldAuBase::kProgramCount; ++i) {
        char name[64] = {};
        effect.getProgramNameIndexed(-1, i, name);
        programs.names[i] = name;
        for (int p = 0; p < kParfelleParameterCount; ++p) programs.values[i][p] = effect.program(i)->getValue(p);
    }
    return programs;
}

std::string presetData(const Programs& programs)
{
    std::ostringstream out;
    out << kPrefixes;
    for (int i = 0; i < HaldAuBase::kProgramCount; ++i) {
        out << presetUri(i) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(lv2port::kPluginUri) << " ;\n"
            << "    rdfs:label " << quoted(std::to_string(i + 1) + " " + programs.names[i]) << " ;\n    lv2:port ";
        for (int p = 0; p < kParfelleParameterCount; ++p)
            out << (p ? " , " : "") << "[ lv2:symbol " << quoted(lv2port::symbol(p)) << " ; pset:value "
                << number(programs.values[i][p]) << " ]";
        out << " .\n\n";
    }
    return out.str();
}

// Base64 as Turtle's xsd:base64Binary takes it.
std::string base64(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// A name as the last part of a URI: lower case, other characters '-'.
std::string slug(const char* name)
{
    std::string out;
    for (const char* c = name; *c; ++c)
        out += (*c >= 'A' && *c <= 'Z')                                 ? static_cast<char>(*c - 'A' + 'a')
               : ((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')) ? *c
                                                                        : '-';
    return out;
}
std::string factoryPresetUri(const FactoryPreset& preset)
{
    return uri((std::string(lv2port::kPluginUri) + "#preset-" + slug(preset.name)).c_str());
}
std::string bankUri(const char* category)
{
    return uri((std::string(lv2port::kPluginUri) + "#bank-" + slug(category)).c_str());
}

// The factory presets: their port values for every host, and the preset
// itself in the plug-in's state (the key kPresetKeyUri), through which a host
// that restores state gives the current program the preset's name too.
std::string factoryPresetData()
{
    std::ostringstream out;
    out << uri(lv2port::kPresetKeyUri) << "\n    a rdf:Property ;\n    rdfs:label \"Parfelle preset\" ;\n"
        << "    rdfs:comment \"One program of the plug-in's state: its name and values, loaded into the current "
           "program.\" .\n\n";
    std::vector<std::string> banks;
    for (const FactoryPreset& preset : kFactoryPresets) {
        if (std::find(banks.begin(), banks.end(), preset.category) == banks.end()) {
            banks.push_back(preset.category);
            out << bankUri(preset.category) << "\n    a pset:Bank ;\n    rdfs:label " << quoted(preset.category)
                << " .\n\n";
        }
        bridge::SavedPreset saved;
        saved.setName(preset.name);
        std::copy(std::begin(preset.values), std::end(preset.values), saved.values);
        out << factoryPresetUri(preset) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(lv2port::kPluginUri)
            << " ;\n    rdfs:label " << quoted(preset.name) << " ;\n    pset:bank " << bankUri(preset.category)
            << " ;\n    lv2:port ";
        for (int p = 0; p < kParfelleParameterCount; ++p)
            out << (p ? " , " : "") << "[ lv2:symbol " << quoted(lv2port::symbol(p)) << " ; pset:value "
                << number(preset.values[p]) << " ]";
        out << " ;\n    state:state [ " << uri(lv2port::kPresetKeyUri) << " \"" << base64(saved.encode())
            << "\"^^xsd:base64Binary ] .\n\n";
    }
    return out.str();
}

std::string manifest(const std::string& binary)
{
    std::ostringstream out;
    out << kPrefixes;
    out << uri(lv2port::kPluginUri) << "\n    a lv2:Plugin ;\n    lv2:binary <" << binary
        << "> ;\n    rdfs:seeAlso <Parfelle.ttl> .\n\n";
    out << uri(lv2port::kUiUri) << "\n    a ui:X11UI ;\n    ui:binary <" << binary
        << "> ;\n    rdfs:seeAlso <Parfelle.ttl> .\n\n";
    for (int i = 0; i < HaldAuBase::kProgramCount; ++i)
        out << presetUri(i) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(lv2port::kPluginUri)
            << " ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    for (const FactoryPreset& preset : kFactoryPresets)
        out << factoryPresetUri(preset) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(lv2port::kPluginUri)
            << " ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    return out.str();
}

bool write(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) std::fprintf(stderr, "parfelle-lv2-data: cannot write %s\n", path.c_str());
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: parfelle-lv2-data BUNDLE_DIR BINARY_NAME\n");
        return 2;
    }
    const std::string dir = argv[1], binary = argv[2];
    const bool ok = write(dir + "/manifest.ttl", manifest(binary)) &&
                    write(dir + "/Parfelle.ttl", pluginData(binary)) &&
                    write(dir + "/presets.ttl", presetData(readPrograms()) + factoryPresetData());
    return ok ? 0 : 1;
}
