// The SystemInfo bindings as scripts use them.

#include "PlatformDependent/Linux/DeviceIdentifier.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"

namespace
{
class SystemInfoBindings : public BindingTest
{
};

TEST_F(SystemInfoBindings, TheDeviceIdentifierIsTheMachinesOwn)
{
    const std::string identifier = Call("SystemInfoFixture", "DeviceUniqueIdentifier");
    EXPECT_EQ(identifier, std::string(GetDeviceUniqueIdentifier().c_str()));
    EXPECT_EQ(identifier.size(), 40u);
    EXPECT_EQ(Call("SystemInfoFixture", "DeviceUniqueIdentifier"), identifier);
}
} // namespace
