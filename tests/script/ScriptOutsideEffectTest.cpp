#include <gtest/gtest.h>

#include <string>

#include "script/LuaInstance.h"
#include "tests/script/ScriptEffectTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// A movement script has no render object: the functions that copy, draw, load or touch the object's
// drawing state refuse with the program's error, while the ones without that need still run.
class ScriptOutsideEffectTest : public ScriptEffectTest::ScriptRunFixture {
 protected:
  std::string errorOf(const std::string& text) {
    auto engine = ScriptTest::pluginUnderTest();
    auto* lua = dynamic_cast<Plugin::LuaBase*>(engine.get());
    Plugin::LuaInstance run(
        *lua, Plugin::ScriptRecord{L"move", L"/scripts", text, "", false, Plugin::ScriptOrigin::TrustedFile}, context);
    try {
      run.executeMovement(text);
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
};

TEST_F(ScriptOutsideEffectTest, FunctionsThatNeedTheRenderObjectRefuse) {
  const char* refused[] = {
      "obj.copybuffer('tmp', 'obj')",
      "obj.clearbuffer('framebuffer')",
      "obj.clearbuffer('tempbuffer', 2, 2)",
      "obj.drawpoly({{0,0,0,1,0,0,1},{1,0,0,1,0,0,1},{0,1,0,1,0,0,1}}, 3)",
      "obj.load('plane', 2, 2)",
      "obj.setoption('blend', 1)",
      "obj.getoption('multi_object')",
      "obj.setoption('drawtarget', 'tmp', 4, 4)",
      "obj.pixelshader('x', 'object', nil)",
  };
  for (const char* code : refused) {
    EXPECT_NE(errorOf(code).find("not effect script."), std::string::npos) << code << ": " << errorOf(code);
  }
  // Without an image there is nothing to clear or draw; the font state and the drawn flag need no
  // render object either.
  EXPECT_EQ(errorOf("obj.clearbuffer('object') obj.draw() setfont('', 20) obj.setoption('draw_state', true)"), "");
}

}  // namespace
