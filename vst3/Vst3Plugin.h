// Parfelle as a VST3 plug-in: one object that is the component, its audio
// processor and its edit controller (a single-component effect), on the
// format bridge. The host's calls become the bridge's and nothing more.
// The controller is a part of the object with interfaces of its own, so that
// its state (none: it shares the component's storage) stays apart from the
// component's, which has the same signature.
//
// Threads, as the interface names them: the host's main thread for the
// component's set-up, state, buses and activation and for every controller
// call (the view included); the audio thread for process. Parameter changes
// reach the effect from either, as a VST 2.4 host's do.
#pragma once

#include <atomic>
#include <memory>

#include "bridge/Instance.h"
#include "vst3/Vst3Interface.h"

namespace vst3 {

class Vst3View;

class Vst3Plugin final : public IComponent,
                         public IAudioProcessor,
                         public IProcessContextRequirements,
                         private bridge::EditListener
{
public:
    // After the table's 21 parameters: the host's bypass, and the program
    // list as one more parameter.
    static constexpr ParamID kProgramParameter = 1000;
    static constexpr ParamID kBypassParameter = bridge::kBypassParameter;
    static constexpr ProgramListID kProgramList = 1;

    // Null when the effect cannot be made; the caller holds one reference.
    static Vst3Plugin* create();

    // FUnknown
    tresult VST3_API queryInterface(const TUID iid, void** object) override;
    uint32_t VST3_API addRef() override;
    uint32_t VST3_API release() override;

    // IPluginBase
    tresult VST3_API initialize(FUnknown* context) override;
    tresult VST3_API terminate() override;

    // IComponent
    tresult VST3_API getControllerClassId(TUID classId) override;
    tresult VST3_API setIoMode(int32_t mode) override;
    int32_t VST3_API getBusCount(int32_t type, int32_t direction) override;
    tresult VST3_API getBusInfo(int32_t type, int32_t direction, int32_t index, BusInfo& bus) override;
    tresult VST3_API getRoutingInfo(RoutingInfo& input, RoutingInfo& output) override;
    tresult VST3_API activateBus(int32_t type, int32_t direction, int32_t index, TBool state) override;
    tresult VST3_API setActive(TBool state) override;
    // The plug-in's own state.
    tresult VST3_API setState(IBStream* state) override;
    tresult VST3_API getState(IBStream* state) override;

    // IAudioProcessor
    tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32_t inputCount, SpeakerArrangement* outputs,
                                        int32_t outputCount) override;
    tresult VST3_API getBusArrangement(int32_t direction, int32_t index, SpeakerArrangement& arrangement) override;
    tresult VST3_API canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t VST3_API getLatencySamples() override { return 0; }
    tresult VST3_API setupProcessing(ProcessSetup& setup) override;
    tresult VST3_API setProcessing(TBool state) override;
    tresult VST3_API process(ProcessData& data) override;
    // The echoes recirculate through feedback up to 100 %, a filter that can
    // ring freely and a saturator: no finite length is right for every
    // setting, so the host is told to keep processing.
    uint32_t VST3_API getTailSamples() override { return kInfiniteTail; }

    // IProcessContextRequirements
    uint32_t VST3_API getProcessContextRequirements() override
    {
        return IProcessContextRequirements::kNeedTempo | IProcessContextRequirements::kNeedTransportState;
    }

    // The edit controller, with the program list. It shares the component's
    // storage, so it follows the component's state already: setComponentState
    // only checks what it is given, and its own state is empty.
    class Controller final : public IEditController, public IUnitInfo
    {
    public:
        explicit Controller(Vst3Plugin& plugin) : plugin_(plugin) {}

        tresult VST3_API queryInterface(const TUID iid, void** object) override
        {
            return plugin_.queryInterface(iid, object);
        }
        uint32_t VST3_API addRef() override { return plugin_.addRef(); }
        uint32_t VST3_API release() override { return plugin_.release(); }
        // The component's initialize and terminate stand for both.
        tresult VST3_API initialize(FUnknown*) override { return kResultOk; }
        tresult VST3_API terminate() override { return kResultOk; }

        tresult VST3_API setComponentState(IBStream* state) override;
        tresult VST3_API setState(IBStream*) override { return kResultOk; }
        tresult VST3_API getState(IBStream*) override { return kResultOk; }
        int32_t VST3_API getParameterCount() override;
        tresult VST3_API getParameterInfo(int32_t index, ParameterInfo& info) override;
        tresult VST3_API getParamStringByValue(ParamID id, ParamValue normalised, String128 text) override;
        tresult VST3_API getParamValueByString(ParamID id, char16* text, ParamValue& normalised) override;
        ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue normalised) override;
        ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plain) override;
        ParamValue VST3_API getParamNormalized(ParamID id) override;
        tresult VST3_API setParamNormalized(ParamID id, ParamValue normalised) override;
        tresult VST3_API setComponentHandler(IComponentHandler* handler) override;
        IPlugView* VST3_API createView(FIDString name) override;

        // IUnitInfo: one unit holding the eight programs.
        int32_t VST3_API getUnitCount() override { return 1; }
        tresult VST3_API getUnitInfo(int32_t index, UnitInfo& info) override;
        int32_t VST3_API getProgramListCount() override { return 1; }
        tresult VST3_API getProgramListInfo(int32_t index, ProgramListInfo& info) override;
        tresult VST3_API getProgramName(ProgramListID list, int32_t program, String128 name) override;
        tresult VST3_API getProgramInfo(ProgramListID, int32_t, const char*, String128) override
        {
            return kResultFalse;
        }
        tresult VST3_API hasProgramPitchNames(ProgramListID, int32_t) override { return kResultFalse; }
        tresult VST3_API getProgramPitchName(ProgramListID, int32_t, int16_t, String128) override
        {
            return kResultFalse;
        }
        UnitID VST3_API getSelectedUnit() override { return kRootUnitId; }
        tresult VST3_API selectUnit(UnitID unit) override { return unit == kRootUnitId ? kResultOk : kResultFalse; }
        tresult VST3_API getUnitByBus(int32_t, int32_t, int32_t, int32_t, UnitID&) override { return kResultFalse; }
        tresult VST3_API setUnitProgramData(int32_t, int32_t, IBStream*) override { return kResultFalse; }

    private:
        Vst3Plugin& plugin_;
    };

    bridge::Instance& effect() { return *bridge_; }
    // The view tells when it opens and goes, so that terminate can close it.
    void viewOpened(Vst3View* view) { view_ = view; }
    void viewClosed(Vst3View* view);

private:
    explicit Vst3Plugin(std::unique_ptr<bridge::Instance> instance);
    ~Vst3Plugin();

    // Reads one whole state from the stream; applies it when asked.
    tresult readState(IBStream* stream, bool apply);

    void beginEdit(int parameter) override;
    void performEdit(int parameter, double normalised) override;
    void endEdit(int parameter) override;

    bool isParameter(ParamID id) const { return id < static_cast<ParamID>(bridge::kParameterCount); }
    // The program-change parameter's values: the nearest program, and back.
    int programOf(ParamValue normalised) const;
    ParamValue valueOfProgram(int program) const;

    std::atomic<uint32_t> references_{1};
    Controller controller_{*this};
    std::unique_ptr<bridge::Instance> bridge_;
    IComponentHandler* handler_ = nullptr;
    FUnknown* hostContext_ = nullptr;
    Vst3View* view_ = nullptr;
    bool initialized_ = false;
};

}  // namespace vst3
