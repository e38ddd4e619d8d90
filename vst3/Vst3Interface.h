// Binary interface between a VST3 host and a plug-in, written from the
// published interface descriptions: the interface identifiers, the order of
// each interface's methods, the records they pass and the numbers they use.
// Only what Parfelle and its command-line host use is here. Nothing depends
// on the rest of the product, so the host and the tests include it too.
//
// Interfaces are abstract classes with no virtual destructor, so that each
// object's first word is its table of methods, as the interface requires; on
// Windows the methods and entry points use the stdcall convention and the
// identifiers the COM byte order.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#define VST3_API __stdcall
#else
#define VST3_API
#endif

namespace vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using char16 = char16_t;
using String128 = char16[128];
using ParamID = uint32_t;
using ParamValue = double;
using UnitID = int32_t;
using ProgramListID = int32_t;
using SpeakerArrangement = uint64_t;
using TUID = uint8_t[16];
using FIDString = const char*;

#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte identifier written as four 32-bit words; Windows stores the
// first three fields of the first two words in little-endian order, as COM does.
struct Uid
{
    uint8_t bytes[16];

    static constexpr Uid of(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
#if defined(_WIN32)
        return {{uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24), uint8_t(b >> 16), uint8_t(b >> 24),
                 uint8_t(b), uint8_t(b >> 8), uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c),
                 uint8_t(d >> 24), uint8_t(d >> 16), uint8_t(d >> 8), uint8_t(d)}};
#else
        return {{uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a), uint8_t(b >> 24), uint8_t(b >> 16),
                 uint8_t(b >> 8), uint8_t(b), uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c),
                 uint8_t(d >> 24), uint8_t(d >> 16), uint8_t(d >> 8), uint8_t(d)}};
#endif
    }
    bool is(const void* other) const { return other && std::memcmp(bytes, other, 16) == 0; }

    // The four words back from the bytes.
    static void wordsOf(const uint8_t* b, uint32_t (&w)[4])
    {
        const auto big = [](const uint8_t* p) {
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        };
#if defined(_WIN32)
        w[0] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        w[1] = uint32_t(b[4]) << 16 | uint32_t(b[5]) << 24 | uint32_t(b[6]) | uint32_t(b[7]) << 8;
#else
        w[0] = big(b);
        w[1] = big(b + 4);
#endif
        w[2] = big(b + 8);
        w[3] = big(b + 12);
    }
};

#define VST3_INTERFACE_ID(a, b, c, d) static constexpr Uid iid = Uid::of(a, b, c, d)

class FUnknown
{
public:
    VST3_INTERFACE_ID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    virtual tresult VST3_API queryInterface(const TUID iid, void** object) = 0;
    virtual uint32_t VST3_API addRef() = 0;
    virtual uint32_t VST3_API release() = 0;
};

class IBStream : public FUnknown
{
public:
    VST3_INTERFACE_ID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    enum : int32_t
    {
        kSeekSet = 0,
        kSeekCur = 1,
        kSeekEnd = 2
    };
    virtual tresult VST3_API read(void* buffer, int32_t bytes, int32_t* bytesRead) = 0;
    virtual tresult VST3_API write(void* buffer, int32_t bytes, int32_t* bytesWritten) = 0;
    virtual tresult VST3_API seek(int64_t position, int32_t mode, int64_t* result) = 0;
    virtual tresult VST3_API tell(int64_t* position) = 0;
};

class IPluginBase : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual tresult VST3_API initialize(FUnknown* context) = 0;
    virtual tresult VST3_API terminate() = 0;
};

// ---- the factory --------------------------------------------------------

struct PFactoryInfo
{
    enum : int32_t
    {
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4
    };
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct PClassInfo
{
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

struct PClassInfo2
{
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct PClassInfoW
{
    TUID cid;
    int32_t cardinality;
    char category[32];
    char16 name[64];
    uint32_t classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

class IPluginFactory : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
    virtual tresult VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t VST3_API countClasses() = 0;
    virtual tresult VST3_API getClassInfo(int32_t index, PClassInfo* info) = 0;
    virtual tresult VST3_API createInstance(FIDString cid, FIDString iid, void** object) = 0;
};

class IPluginFactory2 : public IPluginFactory
{
public:
    VST3_INTERFACE_ID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    virtual tresult VST3_API getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2
{
public:
    VST3_INTERFACE_ID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
    virtual tresult VST3_API getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult VST3_API setHostContext(FUnknown* context) = 0;
};

// The entry point's type: GetPluginFactory.
using GetFactoryProc = IPluginFactory*(VST3_API*)();

// ---- component and processor ------------------------------------------------

enum : int32_t
{
    kAudio = 0,
    kEvent = 1
};  // media types
enum : int32_t
{
    kInput = 0,
    kOutput = 1
};  // bus directions
enum : int32_t
{
    kMain = 0,
    kAux = 1
};  // bus types
enum : uint32_t
{
    kDefaultActive = 1 << 0
};  // bus flags
enum : int32_t
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2
};  // process modes
enum : int32_t
{
    kSample32 = 0,
    kSample64 = 1
};
constexpr SpeakerArrangement kSpeakerL = 1 << 0, kSpeakerR = 1 << 1;
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
constexpr SpeakerArrangement kMono = 1 << 19;
constexpr uint32_t kInfiniteTail = 0xFFFFFFFFu;
// The class category of audio effects, and the flag saying a class may run
// in another process than its controller.
constexpr const char* kAudioEffectClass = "Audio Module Class";
enum : uint32_t
{
    kDistributable = 1 << 0
};

struct BusInfo
{
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};

struct RoutingInfo
{
    int32_t mediaType;
    int32_t busIndex;
    int32_t channel;
};

class IComponent : public IPluginBase
{
public:
    VST3_INTERFACE_ID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    virtual tresult VST3_API getControllerClassId(TUID classId) = 0;
    virtual tresult VST3_API setIoMode(int32_t mode) = 0;
    virtual int32_t VST3_API getBusCount(int32_t type, int32_t direction) = 0;
    virtual tresult VST3_API getBusInfo(int32_t type, int32_t direction, int32_t index, BusInfo& bus) = 0;
    virtual tresult VST3_API getRoutingInfo(RoutingInfo& input, RoutingInfo& output) = 0;
    virtual tresult VST3_API activateBus(int32_t type, int32_t direction, int32_t index, TBool state) = 0;
    virtual tresult VST3_API setActive(TBool state) = 0;
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;
};

struct ProcessSetup
{
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};

struct AudioBusBuffers
{
    int32_t numChannels;
    uint64_t silenceFlags;
    union
    {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

struct ProcessContext
{
    enum : uint32_t
    {
        kPlaying = 1 << 1,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kTimeSigValid = 1 << 13,
    };
    uint32_t state;
    double sampleRate;
    int64_t projectTimeSamples;
    int64_t systemTime;
    int64_t continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    struct
    {
        uint8_t keyNote;
        uint8_t rootNote;
        int16_t chordMask;
    } chord;
    int32_t smpteOffsetSubframes;
    struct
    {
        uint32_t framesPerSecond;
        uint32_t flags;
    } frameRate;
    int32_t samplesToNextClock;
};

class IParamValueQueue : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    virtual ParamID VST3_API getParameterId() = 0;
    virtual int32_t VST3_API getPointCount() = 0;
    virtual tresult VST3_API getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult VST3_API addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;
};

class IParameterChanges : public FUnknown
{
public:
    VST3_INTERFACE_ID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    virtual int32_t VST3_API getParameterCount() = 0;
    virtual IParamValueQueue* VST3_API getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* VST3_API addParameterData(const ParamID& id, int32_t& index) = 0;
};

class IEventList;  // no events are taken or given

struct ProcessData
{
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    virtual tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32_t inputCount,
                                                SpeakerArrangement* outputs, int32_t outputCount) = 0;
    virtual tresult VST3_API getBusArrangement(int32_t direction, int32_t index, SpeakerArrangement& arrangement) = 0;
    virtual tresult VST3_API canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t VST3_API getLatencySamples() = 0;
    virtual tresult VST3_API setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult VST3_API setProcessing(TBool state) = 0;
    virtual tresult VST3_API process(ProcessData& data) = 0;
    virtual uint32_t VST3_API getTailSamples() = 0;
};

class IProcessContextRequirements : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
    enum : uint32_t
    {
        kNeedTempo = 1 << 6,
        kNeedTransportState = 1 << 10
    };
    virtual uint32_t VST3_API getProcessContextRequirements() = 0;
};

// ---- controller ---------------------------------------------------------

struct ParameterInfo
{
    enum : int32_t
    {
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsList = 1 << 3,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};

enum : int32_t
{
    kParamValuesChanged = 1 << 2
};  // restartComponent flags
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;

class IComponentHandler : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    virtual tresult VST3_API beginEdit(ParamID id) = 0;
    virtual tresult VST3_API performEdit(ParamID id, ParamValue normalised) = 0;
    virtual tresult VST3_API endEdit(ParamID id) = 0;
    virtual tresult VST3_API restartComponent(int32_t flags) = 0;
};

class IPlugView;

class IEditController : public IPluginBase
{
public:
    VST3_INTERFACE_ID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    virtual tresult VST3_API setComponentState(IBStream* state) = 0;
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;
    virtual int32_t VST3_API getParameterCount() = 0;
    virtual tresult VST3_API getParameterInfo(int32_t index, ParameterInfo& info) = 0;
    virtual tresult VST3_API getParamStringByValue(ParamID id, ParamValue normalised, String128 text) = 0;
    virtual tresult VST3_API getParamValueByString(ParamID id, char16* text, ParamValue& normalised) = 0;
    virtual ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue normalised) = 0;
    virtual ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plain) = 0;
    virtual ParamValue VST3_API getParamNormalized(ParamID id) = 0;
    virtual tresult VST3_API setParamNormalized(ParamID id, ParamValue normalised) = 0;
    virtual tresult VST3_API setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* VST3_API createView(FIDString name) = 0;
};

struct UnitInfo
{
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    int32_t programCount;
};

class IUnitInfo : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
    virtual int32_t VST3_API getUnitCount() = 0;
    virtual tresult VST3_API getUnitInfo(int32_t index, UnitInfo& info) = 0;
    virtual int32_t VST3_API getProgramListCount() = 0;
    virtual tresult VST3_API getProgramListInfo(int32_t index, ProgramListInfo& info) = 0;
    virtual tresult VST3_API getProgramName(ProgramListID list, int32_t program, String128 name) = 0;
    virtual tresult VST3_API getProgramInfo(ProgramListID list, int32_t program, const char* attribute,
                                            String128 value) = 0;
    virtual tresult VST3_API hasProgramPitchNames(ProgramListID list, int32_t program) = 0;
    virtual tresult VST3_API getProgramPitchName(ProgramListID list, int32_t program, int16_t pitch,
                                                 String128 name) = 0;
    virtual UnitID VST3_API getSelectedUnit() = 0;
    virtual tresult VST3_API selectUnit(UnitID unit) = 0;
    virtual tresult VST3_API getUnitByBus(int32_t type, int32_t direction, int32_t bus, int32_t channel,
                                          UnitID& unit) = 0;
    virtual tresult VST3_API setUnitProgramData(int32_t listOrUnit, int32_t program, IBStream* data) = 0;
};

class IHostApplication : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
    virtual tresult VST3_API getName(String128 name) = 0;
    virtual tresult VST3_API createInstance(TUID cid, TUID iid, void** object) = 0;
};

// ---- the editor's view ----------------------------------------------------

constexpr const char* kEditorView = "editor";
constexpr const char* kPlatformHwnd = "HWND";
constexpr const char* kPlatformX11 = "X11EmbedWindowID";

struct ViewRect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

class IPlugFrame;

class IPlugView : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
    virtual tresult VST3_API isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult VST3_API attached(void* parent, FIDString type) = 0;
    virtual tresult VST3_API removed() = 0;
    virtual tresult VST3_API onWheel(float distance) = 0;
    virtual tresult VST3_API onKeyDown(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult VST3_API onKeyUp(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult VST3_API getSize(ViewRect* size) = 0;
    virtual tresult VST3_API onSize(ViewRect* size) = 0;
    virtual tresult VST3_API onFocus(TBool state) = 0;
    virtual tresult VST3_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult VST3_API canResize() = 0;
    virtual tresult VST3_API checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugFrame : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
    virtual tresult VST3_API resizeView(IPlugView* view, ViewRect* size) = 0;
};

// The host's scale for a view's contents (1: the view's own pixels), asked of
// the view where the host's screen is denser than 96 dots an inch.
class IPlugViewContentScaleSupport : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
    virtual tresult VST3_API setContentScaleFactor(float factor) = 0;
};

// Linux: the host's run loop, found through the frame; it calls the plug-in
// back on its user-interface thread when a descriptor is readable or a timer is due.
class IEventHandler : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
    virtual void VST3_API onFDIsSet(int fd) = 0;
};

class ITimerHandler : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
    virtual void VST3_API onTimer() = 0;
};

class IRunLoop : public FUnknown
{
public:
    VST3_INTERFACE_ID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
    virtual tresult VST3_API registerEventHandler(IEventHandler* handler, int fd) = 0;
    virtual tresult VST3_API unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult VST3_API registerTimer(ITimerHandler* handler, uint64_t milliseconds) = 0;
    virtual tresult VST3_API unregisterTimer(ITimerHandler* handler) = 0;
};

// Texts of the interface are UTF-16; ours are ASCII. Copies at most size - 1
// characters and the terminating zero.
inline void copyText(char16* to, const char* from, int size)
{
    int i = 0;
    for (; i + 1 < size && from[i]; ++i) to[i] = static_cast<char16>(static_cast<unsigned char>(from[i]));
    to[i] = 0;
}
inline void copyText(char* to, const char* from, int size)
{
    int i = 0;
    for (; i + 1 < size && from[i]; ++i) to[i] = from[i];
    to[i] = 0;
}

// The class id as the interface's texts write it: the four words in hexadecimal.
inline void formatUid(uint32_t a, uint32_t b, uint32_t c, uint32_t d, char (&text)[33])
{
    const uint32_t words[4] = {a, b, c, d};
    static const char digits[] = "0123456789ABCDEF";
    for (int w = 0; w < 4; ++w)
        for (int n = 0; n < 8; ++n) text[w * 8 + n] = digits[(words[w] >> (28 - 4 * n)) & 0xF];
    text[32] = 0;
}

}  // namespace vst3
