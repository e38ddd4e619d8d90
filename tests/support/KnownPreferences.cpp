// Every test program starts with the editor at its own size, whatever an
// earlier run (Wine keeps its registry from run to run) or the user left as
// the "Editor zoom": tests that want another zoom choose it themselves.
#include <gtest/gtest.h>

#include "platform/PreferenceStore.h"

namespace {

class EditorAtItsOwnSize : public ::testing::Environment
{
public:
    void SetUp() override { platform::writeStoredInteger("com.haldrane.Parfelle", "Editor zoom", 100); }
};

const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new EditorAtItsOwnSize);

}  // namespace
