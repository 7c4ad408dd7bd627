// The shader tools of the GPU layer that need no device: compiling, reflection, the declared
// signatures and the SPIR-V rewrites.
#include <gtest/gtest.h>
#include <spirv-tools/libspirv.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gpu/HlslSignature.h"
#include "platform/gpu/ShaderCompiler.h"
#include "platform/gpu/ShaderReflect.h"
#include "platform/gpu/SpirvPatch.h"

namespace {

namespace Gpu = Platform::Gpu;

// A failed compile is reported with its messages but does not end the test; the caller goes on
// with whatever spirv holds. The compiler runs inside the test process here, so a source that
// crashes it has to go through compileHlsl.
std::vector<uint32_t> compile(const std::string& source, const char* profile, const char* entry = "main") {
  Gpu::CompileOutput out = Gpu::compileHlslInProcess("test.hlsl", source, entry, profile);
  EXPECT_EQ(out.result, Gpu::kOk) << out.messages;
  return out.spirv;
}

// What the validator says of a module for Vulkan 1.1; empty when it is valid.
std::string validate(const std::vector<uint32_t>& words) {
  // A failure that comes without a diagnostic is named "invalid", so it cannot be mistaken for
  // success. The text is copied before the diagnostic that owns it is destroyed.
  spv_context context = spvContextCreate(SPV_ENV_VULKAN_1_1);
  spv_diagnostic diagnostic = nullptr;
  const spv_result_t result = spvValidateBinary(context, words.data(), words.size(), &diagnostic);
  std::string text = result == SPV_SUCCESS ? "" : diagnostic ? diagnostic->error : "invalid";
  spvDiagnosticDestroy(diagnostic);
  spvContextDestroy(context);
  return text;
}

// Puts each parameter into one string of name, index, type number and width, so whole lists
// compare in one step: a float2 with TEXCOORD1 becomes TEXCOORD1:3x2.
std::vector<std::string> describe(const std::vector<Gpu::Hlsl::DeclaredParameter>& parameters) {
  std::vector<std::string> out;
  for (const auto& p : parameters) {
    out.push_back(p.semanticName + std::to_string(p.semanticIndex) + ":" +
                  std::to_string(static_cast<int>(p.componentType)) + "x" + std::to_string(p.components));
  }
  return out;
}

// name also becomes the ending of the test's name, so it may hold only letters, digits and
// underscores, and no two cases may share one.
struct SignatureCase {
  const char* name;
  const char* source;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

class DeclaredSignatureTest : public testing::TestWithParam<SignatureCase> {};

TEST_P(DeclaredSignatureTest, ReadsTheEntryPointDeclaration) {
  const SignatureCase& c = GetParam();
  Gpu::Hlsl::DeclaredSignature signature;
  ASSERT_TRUE(Gpu::Hlsl::readSignature({c.source}, "main", signature));
  // Names are expected in upper case, with index 0 where the source gives none. Structures are
  // flattened in declaration order, nested ones too, and an array takes one index per element:
  // offsets[2] at TEXCOORD3 gives TEXCOORD3 and TEXCOORD4. A uniform parameter is no input, and an
  // inout parameter is listed on both sides.
  EXPECT_EQ(describe(signature.inputs), c.inputs);
  EXPECT_EQ(describe(signature.outputs), c.outputs);
}

// Component types: 1 unsigned, 2 signed, 3 float.
INSTANTIATE_TEST_SUITE_P(
    Declarations, DeclaredSignatureTest,
    testing::Values(
        SignatureCase{"Parameters",
                      "float4 main(float4 p : SV_Position, float2 uv : TEXCOORD1) : SV_Target { return 0; }",
                      {"SV_POSITION0:3x4", "TEXCOORD1:3x2"},
                      {"SV_TARGET0:3x4"}},
        SignatureCase{"Structures",
                      "struct A { float4 position : POSITION; uint id : BLENDINDICES; };\n"
                      "struct B { A a; int2 offsets[2] : TEXCOORD3, extra : COLOR; };\n"
                      "struct O { float4 c0 : SV_Target0; float4 c1 : SV_Target1; };\n"
                      "O main(B b) { O o; return o; }",
                      {"POSITION0:3x4", "BLENDINDICES0:1x1", "TEXCOORD3:2x2", "TEXCOORD4:2x2", "COLOR0:2x2"},
                      {"SV_TARGET0:3x4", "SV_TARGET1:3x4"}},
        SignatureCase{"CommentsAndPreprocessor",
                      "// float4 main(float x : WRONG) : SV_Target;\n#define X 1\n/* main( */\n"
                      "float4 main(float4 p : SV_Position);\n"
                      "[earlydepthstencil] float4 main(uniform float scale, float4 p : SV_Position,\n"
                      "    nointerpolation float k : TEXCOORD) : SV_Target { return p * scale; }",
                      {"SV_POSITION0:3x4", "TEXCOORD0:3x1"},
                      {"SV_TARGET0:3x4"}},
        SignatureCase{"OutParameters",
                      "void main(in float4 p : POSITION, out float4 q : SV_Position, inout float c : COLOR) {}",
                      {"POSITION0:3x4", "COLOR0:3x1"},
                      {"SV_POSITION0:3x4", "COLOR0:3x1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second source does have a main, so it is the type spelled vector<float, 4> that makes the
// read fail, where float4 is accepted.
TEST(DeclaredSignatureTest, UnknownEntryPointsAndTypesAreNotRead) {
  Gpu::Hlsl::DeclaredSignature signature;
  EXPECT_FALSE(
      Gpu::Hlsl::readSignature({"float4 other(float4 p : SV_Position) : SV_Target { return p; }"}, "main", signature));
  EXPECT_FALSE(Gpu::Hlsl::readSignature({"float4 main(vector<float, 4> p : SV_Position) : SV_Target { return p; }"},
                                        "main", signature));
}

// The compiler drops inputs that are never read; the reflection still lists them as declared, so
// that input layouts and the choice of a full-screen quad follow the declaration.
TEST(ShaderReflectionTest, ListsDeclaredInputsThatAreNotRead) {
  // uv stands between two inputs that are used. It is dropped from the module, yet alpha keeps
  // location 2, its place in the declaration, so a dropped input does not move the ones behind it.
  const std::vector<uint32_t> code = compile(
      "float4 main(float4 position : POSITION, float2 uv : TEXUV, float alpha : COLOR) : SV_Position {\n"
      "  return position * alpha;\n"
      "}\n",
      "vs_5_0");
  Gpu::ShaderReflection reflection;
  // reflectShader takes the size in bytes, four to a word; reflectModule takes it in words.
  ASSERT_EQ(Gpu::reflectShader(code.data(), code.size() * 4, reflection), Gpu::kOk);
  ASSERT_EQ(reflection.inputParameters.size(), 3u);
  EXPECT_EQ(reflection.inputParameters[1].semanticName, "TEXUV");
  // One bit for each component: x and y of a float2 give 1 + 2 = 3.
  EXPECT_EQ(reflection.inputParameters[1].mask, 3);
  EXPECT_EQ(reflection.inputParameters[1].location, 0xFFFFFFFFu);  // not in the compiled module
  EXPECT_EQ(reflection.inputParameters[2].location, 2u);
  EXPECT_EQ(reflection.outputParameters[0].semanticName, "SV_Position");
}

TEST(ShaderReflectionTest, ComputeThreadGroupAndUnusedResources) {
  const std::vector<uint32_t> code = compile(
      "Texture2D unused : register(t2);\n"
      "[[spv::format_rgba16f]] RWTexture2D<float4> target : register(u3);\n"
      "[numthreads(16, 4, 1)] void main(uint3 id : SV_DispatchThreadID) { target[id.xy] = 1; }\n",
      "cs_5_0");
  Gpu::ShaderReflection reflection;
  ASSERT_EQ(Gpu::reflectShader(code.data(), code.size() * 4, reflection), Gpu::kOk);
  EXPECT_EQ(reflection.stage, Gpu::ShaderStage::Compute);
  EXPECT_EQ(reflection.threadGroupSize[0], 16u);
  EXPECT_EQ(reflection.threadGroupSize[1], 4u);
  ASSERT_EQ(reflection.boundResources.size(), 1u);  // resources the shader does not use are not listed
  EXPECT_EQ(reflection.boundResources[0].name, "target");
  EXPECT_EQ(reflection.boundResources[0].kind, Gpu::ResourceKind::UavTexture);
  EXPECT_EQ(reflection.boundResources[0].bindPoint, 3u);
}

TEST(SpirvRewriteTest, SecondTargetBecomesTheSecondBlendSource) {
  std::vector<uint32_t> words = compile(
      "struct O { float4 c0 : SV_Target0; float4 c1 : SV_Target1; };\n"
      "O main(float4 p : SV_Position) { O o; o.c0 = p; o.c1 = 1; return o; }\n",
      "ps_5_0");
  // Dual-source blending feeds two colours into one target, so both outputs have to end at
  // location 0. The module is changed in place.
  ASSERT_TRUE(Gpu::Spirv::rewriteDualSourceOutput(words));
  EXPECT_EQ(validate(words), "");
  Gpu::ModuleInfo info;
  ASSERT_EQ(Gpu::reflectModule(words.data(), words.size(), info), Gpu::kOk);
  for (const Gpu::InterfaceLocation& o : info.outputs) EXPECT_EQ(o.location, 0u) << o.semantic;
  EXPECT_FALSE(Gpu::Spirv::rewriteDualSourceOutput(words));  // once only
}

// The formats of the module's storage images, in the order of their types.
std::vector<uint32_t> storageFormats(const std::vector<uint32_t>& words) {
  std::vector<uint32_t> formats;
  // A module starts with five header words. Each instruction has its length in words in the high
  // half of its first word and its opcode in the low half, so adding the length reaches the next
  // one; a length of zero would never advance and ends the loop. In an image type, word 7 is 2 for
  // a storage image and word 8 is the format.
  for (size_t i = 5; i < words.size() && (words[i] >> 16) > 0; i += words[i] >> 16) {
    if ((words[i] & 0xFFFF) == 25 /* OpTypeImage */ && words[i + 7] == 2) formats.push_back(words[i + 8]);
  }
  return formats;
}

TEST(SpirvRewriteTest, StorageImagesWithoutAFormatBecomeHalfFloat) {
  std::vector<uint32_t> words = compile(
      "RWTexture2D<float4> plain : register(u0);\n"
      "[[spv::format_r32f]] RWTexture2D<float> depth : register(u1);\n"
      "[numthreads(1, 1, 1)] void main(uint3 id : SV_DispatchThreadID) { plain[id.xy] = depth[id.xy]; }\n",
      "cs_5_0");
  // glslang gives an undeclared image Rgba32f (1); r32f is 3, Rgba16f 2.
  ASSERT_EQ(storageFormats(words), (std::vector<uint32_t>{3, 1}));
  // Only the image without a declared format changes, from 1 to 2; the r32f one stays 3. The order
  // is that of the types in the module, not of the registers.
  EXPECT_TRUE(Gpu::Spirv::storageImagesAsHalfFloat(words));
  EXPECT_EQ(storageFormats(words), (std::vector<uint32_t>{3, 2}));
  EXPECT_EQ(validate(words), "");
  EXPECT_FALSE(Gpu::Spirv::storageImagesAsHalfFloat(words));
}

TEST(SpirvRewriteTest, InterlockAndStrippedSemanticsStayValid) {
  const std::vector<uint32_t> original = compile(
      "[[spv::format_r32f]] RWTexture2D<float> depth : register(u1);\n"
      "float4 main(float4 p : SV_Position) : SV_Target {\n"
      "  if (p.x < 1) discard;\n"
      "  depth[int2(p.xy)] = p.z;\n"
      "  return 1;\n"
      "}\n",
      "ps_5_0");
  // A copy is patched, so that withoutSemantics below starts from the module as compiled. The
  // shader can discard before it writes the image, so the interlock has to give a valid module
  // with an early exit in it.
  std::vector<uint32_t> words = original;
  ASSERT_TRUE(Gpu::Spirv::addPixelInterlock(words));
  EXPECT_EQ(validate(words), "");
  EXPECT_GT(words.size(), original.size());
  const std::vector<uint32_t> stripped = Gpu::Spirv::withoutSemantics(original);
  EXPECT_EQ(validate(stripped), "");
  Gpu::ModuleInfo info;
  ASSERT_EQ(Gpu::reflectModule(stripped.data(), stripped.size(), info), Gpu::kOk);
  EXPECT_TRUE(info.outputs.empty());  // no semantic left to name the output by
}

TEST(SpirvRewriteTest, InputsTakeTheLocationsOfTheirSemantics) {
  std::vector<uint32_t> words = compile(
      "float4 main(float4 p : SV_Position, float2 uv : TEXCOORD, float4 c : COLOR) : SV_Target { return c + uv.x; }",
      "ps_5_0");
  // The callback is given the semantic without its index, while the reflection names it with one,
  // as COLOR0. COLOR is declared after TEXCOORD but sent to 0, and TEXCOORD to 3, so locations
  // left in declaration order would fail the check.
  ASSERT_TRUE(Gpu::Spirv::remapInputLocations(words, [](const std::string& semantic) {
    return semantic == "COLOR" ? 0 : semantic == "TEXCOORD" ? 3 : -1;
  }));
  EXPECT_EQ(validate(words), "");
  Gpu::ModuleInfo info;
  ASSERT_EQ(Gpu::reflectModule(words.data(), words.size(), info), Gpu::kOk);
  for (const Gpu::InterfaceLocation& i : info.inputs) {
    EXPECT_EQ(i.location, i.semantic == "COLOR0" ? 0u : 3u) << i.semantic;
  }
}

// A compiler crash ends only the child process that compiles; the caller gets a message.
TEST(ShaderCompilerTest, ACompilerCrashIsReported) {
  // compileHlsl runs the compiler in a child process; the in-process variant would take the test
  // program down with it. The signal's number is left open here, so only the start of the message
  // is looked for.
  const Gpu::CompileOutput out = Gpu::compileHlsl(
      "crash.hlsl",
      "float4 main(float4 p : SV_Position) : SV_Target { return msad4(1, uint2(2, 3), uint4(0, 0, 0, 0)); }", "main",
      "ps_5_0");
  EXPECT_NE(out.result, Gpu::kOk);
  EXPECT_NE(out.messages.find("the shader compiler stopped with signal"), std::string::npos) << out.messages;
}

// A compiler that has not answered within its time limit is killed and the compile fails with
// the compiler's error; the same source compiles within the usual limit.
TEST(ShaderCompilerTest, ACompilerPastItsTimeLimitIsKilled) {
  const char* source = "float4 main(float4 p : SV_Position) : SV_Target { return p; }";
  // A limit of zero has passed before an answer can arrive, so the outcome does not depend on the
  // speed of the machine.
  const Gpu::CompileOutput late = Gpu::compileHlsl("late.hlsl", source, "main", "ps_5_0", std::chrono::milliseconds(0));
  EXPECT_NE(late.result, Gpu::kOk);
  EXPECT_TRUE(late.spirv.empty());
  EXPECT_EQ(late.messages, "the shader compiler did not finish within 0 ms");
  EXPECT_EQ(Gpu::compileHlsl("late.hlsl", source, "main", "ps_5_0").result, Gpu::kOk);
}

// Stand-in compiler programs (shell scripts) in a folder of their own.
class CompilerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array. Each
    // test gets a folder of its own, and tests running side by side do not overwrite each other's
    // scripts.
    char pattern[] = "/tmp/kinelo-compiler-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string program(const std::string& name, const std::string& body, mode_t mode = 0755) {
    const std::string path = folder + "/" + name;
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is run. chmod then sets the mode whatever the umask; 0644 makes a program that cannot be
    // executed.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), mode);
    return path;
  }
  // A file that is not there reads as an empty string.
  std::string read(const std::string& name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string folder;
};

// The compiler program takes profile, entry point and source name as arguments, and the whole
// source on its input, also one far larger than what a pipe holds.
TEST_F(CompilerProgramTest, TheCompilerGetsItsArgumentsAndTheSource) {
  // 3 << 20 is 3145728 bytes, while a Linux pipe holds 65536 by default, so the source has to be
  // fed in while the program reads. The letters at every 997th byte, a at 0, j at 997, s at 1994,
  // make a lost or shifted block show up in the comparison.
  std::string source(3 << 20, 'x');
  for (size_t i = 0; i < source.size(); i += 997) source[i] = static_cast<char>('a' + i % 26);
  // The script writes its arguments, one to a line, and its input to files beside itself, found
  // through $0. It prints nothing, which is why the compile ends with the no-answer message.
  const std::string compiler = program("record",
                                       "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\n"
                                       "cat > \"$(dirname \"$0\")/source\"");
  const Gpu::CompileOutput out =
      Gpu::compileHlsl("dir/name.hlsl", source, "entry", "ps_5_0", Gpu::kCompileTimeLimit, compiler);
  EXPECT_EQ(read("arguments"), "ps_5_0\nentry\ndir/name.hlsl\n");
  // EXPECT_EQ could put megabytes of text into the failure message; the sizes say enough.
  EXPECT_TRUE(read("source") == source) << read("source").size() << " bytes arrived of " << source.size();
  EXPECT_NE(out.result, Gpu::kOk);
  EXPECT_EQ(out.messages, "the shader compiler gave no answer");
}

// A compiler program that cannot start, crashes, answers wrongly or does not end fails the compile
// with a message of what happened, and this process goes on.
TEST_F(CompilerProgramTest, ACompilerThatFailsGivesAMessage) {
  // A message that begins with a space is only an ending: the program's path, which changes with
  // the folder, goes in front of it.
  struct Case {
    const char* name;
    const char* body;  // null: no such file
    mode_t mode;
    std::chrono::milliseconds limit;
    std::string message;
  };
  // Only the two programs that sleep for 600 seconds get the short limit, so the test need not
  // wait out the usual one.
  const std::chrono::milliseconds usual = Gpu::kCompileTimeLimit, short_{300};
  // Nothing, three bytes and sixteen letters all count as no answer. Both sleepers use exec, so
  // sleep replaces the shell and killing the child ends it. The lingering one first closes its
  // input and output: the end of its output must not be taken for its exit, and the limit still
  // has to hold.
  const Case cases[] = {
      {"missing", nullptr, 0755, usual, " could not be started: No such file or directory"},
      {"not-executable", "exit 0", 0644, usual, " could not be started: Permission denied"},
      {"silent", "exit 0", 0755, usual, "the shader compiler gave no answer"},
      {"short", "printf 'abc'", 0755, usual, "the shader compiler gave no answer"},
      {"long", "printf 'abcdefghijklmnop'", 0755, usual, "the shader compiler gave no answer"},
      // A failure code and a five-byte message, no SPIR-V.
      {"answering", "printf '\\005\\100\\000\\200\\005\\000\\000\\000\\000\\000\\000\\000hello'", 0755, usual, "hello"},
      {"crashing", "kill -SEGV $$", 0755, usual, "the shader compiler stopped with signal 11"},
      {"stuck", "exec sleep 600", 0755, short_, "the shader compiler did not finish within 300 ms"},
      {"lingering", "exec <&- >&-\nexec sleep 600", 0755, short_, "the shader compiler did not finish within 300 ms"},
  };
  const char* source = "float4 main(float4 p : SV_Position) : SV_Target { return p; }";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With a null body no file is written, so the path leads nowhere and the start must fail.
    const std::string compiler = c.body ? program(c.name, c.body, c.mode) : folder + "/" + c.name;
    const Gpu::CompileOutput out = Gpu::compileHlsl("x.hlsl", source, "main", "ps_5_0", c.limit, compiler);
    EXPECT_EQ(out.result, Gpu::kCompileFailed);
    EXPECT_TRUE(out.spirv.empty());
    if (c.message.starts_with(" ")) {
      EXPECT_EQ(out.messages, "the shader compiler " + compiler + c.message);
    } else {
      EXPECT_EQ(out.messages, c.message);
    }
  }
  // The failures must leave nothing behind that spoils a later compile with the default compiler.
  EXPECT_EQ(Gpu::compileHlsl("x.hlsl", source, "main", "ps_5_0").result, Gpu::kOk);
}

TEST(ShaderCompilerTest, ChildProcessGivesWhatTheCompilerGives) {
  const char* source = "float4 main(float4 p : SV_Position) : SV_Target { return p * 0.5; }";
  const Gpu::CompileOutput child = Gpu::compileHlsl("same.hlsl", source, "main", "ps_5_0");
  const Gpu::CompileOutput here = Gpu::compileHlslInProcess("same.hlsl", source, "main", "ps_5_0");
  EXPECT_EQ(child.result, Gpu::kOk);
  // Equal words show that the module comes back from the child unchanged.
  EXPECT_EQ(child.spirv, here.spirv);
  const Gpu::CompileOutput failed = Gpu::compileHlsl("bad.hlsl", "float4 main( : SV_Target {", "main", "ps_5_0");
  EXPECT_NE(failed.result, Gpu::kOk);
  EXPECT_NE(failed.messages.find("bad.hlsl"), std::string::npos) << failed.messages;
  EXPECT_NE(Gpu::compileHlsl("x", source, "main", "gs_5_0").result, Gpu::kOk);  // no such stage here
}

}  // namespace
