#include "platform/dbengine/dbtables.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {
class EngineTest : public test::VelmoraTest {};
TEST_F(EngineTest, Builds) { EXPECT_NE(Session(), nullptr); }
} // namespace
} // namespace velmora
