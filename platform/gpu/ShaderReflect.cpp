/*
 * Turns a SPIR-V module into a ModuleInfo: stage, entry point, signatures, constant buffer layouts
 * and descriptor bindings. reflectModule drives it and reads the module through two Reader views
 * of one SPIRV-Cross compiler, one listing all interface variables and one only the resources in
 * use. Signatures come from the module first and are then replaced by those parsed from its
 * embedded source, when that can be read. Resources are classified by the range their binding
 * number falls in, so the bases in the header decide which register a binding stands for. The
 * SPIRV-Cross handles belong to a context that lives as long as the reflectModule call, so results
 * are copied into strings and vectors.
 */
#include "platform/gpu/ShaderReflect.h"

#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/gpu/HlslSignature.h"
#include "platform/gpu/SpirvPatch.h"

namespace Platform::Gpu {

namespace {

using ContextOwner = std::unique_ptr<spvc_context_s, decltype(&spvc_context_destroy)>;

// System values in the spelling the drawing code compares against.
const char* systemValueName(const std::string& upperName) {
  // The result is one of these literals, so the pointer stays valid for the whole run. Callers
  // pass upper-case text: "SV_POSITION" gives "SV_Position", while "SV_Position" itself finds
  // nothing.
  static const char* const kNames[] = {"SV_Position",    "SV_Target",           "SV_IsFrontFace",   "SV_VertexID",
                                       "SV_InstanceID",  "SV_PrimitiveID",      "SV_Depth",         "SV_Coverage",
                                       "SV_SampleIndex", "SV_DispatchThreadID", "SV_GroupThreadID", "SV_GroupID",
                                       "SV_GroupIndex"};
  for (const char* name : kNames) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == upperName) return name;
  }
  return nullptr;
}

// Fallback semantics for built-in variables that carry no semantic decoration. They are upper case
// because describe() passes them through systemValueName, which restores the mixed spelling. A
// vertex position and a fragment coordinate are different built-ins but share one semantic. A null
// result makes describe() leave the variable out of the signature, unless it is decorated.
const char* builtinSemantic(SpvBuiltIn builtin) {
  switch (builtin) {
    case SpvBuiltInPosition:
    case SpvBuiltInFragCoord: return "SV_POSITION";
    case SpvBuiltInFrontFacing: return "SV_ISFRONTFACE";
    case SpvBuiltInVertexIndex: return "SV_VERTEXID";
    case SpvBuiltInInstanceIndex: return "SV_INSTANCEID";
    case SpvBuiltInPrimitiveId: return "SV_PRIMITIVEID";
    case SpvBuiltInFragDepth: return "SV_DEPTH";
    case SpvBuiltInSampleMask: return "SV_COVERAGE";
    case SpvBuiltInSampleId: return "SV_SAMPLEINDEX";
    default: return nullptr;
  }
}

// Booleans count as Uint32, which covers the front-face flag. Widths other than 32 bits end up as
// Unknown.
ComponentType componentTypeOf(spvc_type type) {
  switch (spvc_type_get_basetype(type)) {
    case SPVC_BASETYPE_FP32: return ComponentType::Float32;
    case SPVC_BASETYPE_INT32: return ComponentType::Sint32;
    case SPVC_BASETYPE_UINT32:
    case SPVC_BASETYPE_BOOLEAN: return ComponentType::Uint32;
    default: return ComponentType::Unknown;
  }
}

// Two borrowed handles, both owned by the SPIRV-Cross context. A Reader must not be used after
// that context is destroyed, and the same holds for the lists it returns.
struct Reader {
  spvc_compiler compiler = nullptr;
  spvc_resources resources = nullptr;

  const spvc_reflected_resource* list(spvc_resource_type type, size_t& count) const {
    const spvc_reflected_resource* items = nullptr;
    // Both results start out empty, so a failed call reads as a list without items and the
    // callers' loops do nothing.
    count = 0;
    spvc_resources_get_resource_list_for_type(resources, type, &items, &count);
    return items;
  }

  uint32_t arraySize(spvc_type_id typeId) const {
    spvc_type type = spvc_compiler_get_type_handle(compiler, typeId);
    if (spvc_type_get_num_array_dimensions(type) == 0) return 1;
    // A resource array declared with four elements gives 4. A dimension reported as 0, as for an
    // array without a fixed size, is raised to 1 so that the descriptor count is not zero.
    return std::max<uint32_t>(1, spvc_type_get_array_dimension(type, 0));
  }

  // Interface variables of one direction, user and built-in, in declaration order (their ids).
  void signature(spvc_resource_type userType, spvc_builtin_resource_type builtinType,
                 std::vector<SignatureParameter>& parameters, std::vector<InterfaceLocation>& locations) const {
    // The id is kept only as the sort key: user variables and built-ins arrive in two separate
    // lists and have to be merged into one order.
    struct Entry {
      uint32_t id;
      SignatureParameter parameter;
    };
    std::vector<Entry> entries;
    auto describe = [&](uint32_t id, spvc_type_id typeId, const char* fallbackSemantic, bool builtin) {
      const char* decorated = spvc_compiler_get_decoration_string(compiler, id, SpvDecorationHlslSemanticGOOGLE);
      // A semantic on the variable wins over the fallback. User variables have no fallback, so one
      // without a decoration is skipped below.
      std::string semantic = decorated && *decorated ? decorated : (fallbackSemantic ? fallbackSemantic : "");
      if (semantic.empty()) return;
      SignatureParameter p;
      std::string upperName;
      // "TEXCOORD3" becomes the name "TEXCOORD" and the index 3. The name comes back in upper
      // case, as systemValueName needs it.
      Spirv::splitSemantic(semantic, upperName, p.semanticIndex);
      const char* sv = systemValueName(upperName);
      p.semanticName = sv ? sv : upperName;
      spvc_type type = spvc_compiler_get_type_handle(compiler, typeId);
      p.componentType = componentTypeOf(type);
      const unsigned components = std::clamp(spvc_type_get_vector_size(type), 1u, 4u);
      // One bit per component from the lowest up: a float3 gives (1 << 3) - 1 = 7, a scalar gives
      // 1.
      p.mask = static_cast<uint8_t>((1u << components) - 1);
      // Built-ins have no location; 0xFFFFFFFF marks that.
      p.location = builtin ? 0xFFFFFFFFu : spvc_compiler_get_decoration(compiler, id, SpvDecorationLocation);
      // The key is rebuilt from the split name, so "TEXCOORD" and "TEXCOORD0" both become
      // "TEXCOORD0". fromDeclared builds its key the same way and depends on the two matching.
      if (!builtin) locations.push_back({upperName + std::to_string(p.semanticIndex), p.location});
      entries.push_back({id, std::move(p)});
    };
    size_t count = 0;
    const spvc_reflected_resource* user = list(userType, count);
    for (size_t i = 0; i < count; ++i) describe(user[i].id, user[i].type_id, nullptr, false);
    const spvc_reflected_builtin_resource* builtins = nullptr;
    count = 0;
    spvc_resources_get_builtin_resource_list_for_type(resources, builtinType, &builtins, &count);
    for (size_t i = 0; i < count; ++i) {
      describe(builtins[i].resource.id, builtins[i].value_type_id, builtinSemantic(builtins[i].builtin), true);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    for (Entry& e : entries) parameters.push_back(std::move(e.parameter));
  }
};

// A constant buffer's layout: the block's type name (the variable has none), size and members.
ConstantBufferInfo constantBuffer(const Reader& r, const spvc_reflected_resource& item, uint32_t slot) {
  ConstantBufferInfo cb;
  const char* typeName = spvc_compiler_get_name(r.compiler, item.base_type_id);
  cb.name = typeName && *typeName ? typeName : (item.name ? item.name : "");
  cb.bindPoint = slot;
  spvc_type type = spvc_compiler_get_type_handle(r.compiler, item.base_type_id);
  size_t size = 0;
  spvc_compiler_get_declared_struct_size(r.compiler, type, &size);
  // Rounded up to whole 16-byte registers: 20 bytes become 32, 16 stay 16. The member sizes below
  // are not rounded.
  cb.size = static_cast<uint32_t>((size + 15) / 16 * 16);
  const unsigned members = spvc_type_get_num_member_types(type);
  for (unsigned m = 0; m < members; ++m) {
    ShaderVariable v;
    const char* name = spvc_compiler_get_member_name(r.compiler, item.base_type_id, m);
    v.name = name ? name : "";
    unsigned offset = 0;
    spvc_compiler_type_struct_member_offset(r.compiler, type, m, &offset);
    size_t memberSize = 0;
    spvc_compiler_get_declared_struct_member_size(r.compiler, type, m, &memberSize);
    v.startOffset = offset;
    v.size = static_cast<uint32_t>(memberSize);
    cb.variables.push_back(std::move(v));
  }
  return cb;
}

// A half-open range: bindings from base up to, but not including, base + slots.
struct BindingRange {
  uint32_t base;
  uint32_t slots;
};

// Gives the register number within the range, or returns false and leaves slot untouched. With
// base 16 and at least three slots, binding 18 gives slot 2.
bool slotOf(uint32_t binding, const BindingRange& range, uint32_t& slot) {
  if (binding < range.base || binding >= range.base + range.slots) return false;
  slot = binding - range.base;
  return true;
}

// Builds a signature entry from a parameter declared in the source, looking up its location among
// the variables found in the module. semanticName has to be in upper case, since both the system
// value table and the keys in compiled are compared in upper case.
SignatureParameter fromDeclared(const Hlsl::DeclaredParameter& d, const std::vector<InterfaceLocation>& compiled) {
  SignatureParameter p;
  const char* sv = systemValueName(d.semanticName);
  p.semanticName = sv ? sv : d.semanticName;
  p.semanticIndex = d.semanticIndex;
  p.componentType = d.componentType;
  p.mask = static_cast<uint8_t>((1u << d.components) - 1);
  // This value stays for system values, including colour targets, and for parameters the module no
  // longer has. A real colour output location is therefore found in ModuleInfo::outputs and not in
  // the declared signature.
  p.location = 0xFFFFFFFFu;
  if (!sv) {
    const std::string key = d.semanticName + std::to_string(d.semanticIndex);
    for (const InterfaceLocation& c : compiled) {
      if (c.semantic == key) p.location = c.location;
    }
  }
  return p;
}

// The compiler drops inputs that are declared but not read; where the module carries its source,
// the signatures are taken from the declaration instead (the locations from the module).
void declaredSignature(const uint32_t* words, size_t count, ModuleInfo& out) {
  Hlsl::DeclaredSignature declared;
  // Needs out.entryPoint to be set already. If the source gives no signature, the one reflected
  // from the module stays in place.
  if (!Hlsl::readSignature(Spirv::embeddedSources(words, count), out.entryPoint, declared)) return;
  std::vector<SignatureParameter> inputs, outputs;
  // Only the reflection's parameter lists are replaced. out.inputs and out.outputs keep describing
  // what the module really contains, and the locations are taken from them.
  for (const Hlsl::DeclaredParameter& d : declared.inputs) inputs.push_back(fromDeclared(d, out.inputs));
  for (const Hlsl::DeclaredParameter& d : declared.outputs) outputs.push_back(fromDeclared(d, out.outputs));
  out.reflection.inputParameters = std::move(inputs);
  out.reflection.outputParameters = std::move(outputs);
}

}  // namespace

// Exact, case-sensitive match; null if there is none. The pointer refers into the variables vector
// and becomes invalid when that vector changes or is destroyed.
const ShaderVariable* ConstantBufferInfo::variable(const std::string& variableName) const {
  for (const ShaderVariable& v : variables) {
    if (v.name == variableName) return &v;
  }
  return nullptr;
}

// Looks up by the block's type name, which is what constantBuffer() in the anonymous namespace
// stores. The result points into constantBuffers, with the same lifetime limits as
// ConstantBufferInfo::variable.
const ConstantBufferInfo* ShaderReflection::constantBuffer(const std::string& name) const {
  for (const ConstantBufferInfo& cb : constantBuffers) {
    if (cb.name == name) return &cb;
  }
  return nullptr;
}

Result reflectModule(const uint32_t* words, size_t count, ModuleInfo& out) {
  // Clears what an earlier call left. A later failure can leave out partly filled, so its contents
  // count only when kOk is returned.
  out = {};
  if (!Spirv::isValidModule(words, count)) return kInvalidArgument;
  spvc_context raw = nullptr;
  if (spvc_context_create(&raw) != SPVC_SUCCESS) return VK_ERROR_OUT_OF_HOST_MEMORY;
  // Destroying the context also frees the parsed module, the compiler and the resource lists, so
  // the early returns below need no cleanup of their own.
  ContextOwner context(raw, spvc_context_destroy);
  spvc_parsed_ir ir = nullptr;
  if (spvc_context_parse_spirv(raw, words, count, &ir) != SPVC_SUCCESS) return kInvalidArgument;
  // The signatures list every declared input and output; the resources only those the shader uses,
  // as the compiler of the desktop interface reports them.
  Reader r;
  spvc_set active = nullptr;
  // The compiler takes over ir here, so ir must not be used for anything after this call.
  if (spvc_context_create_compiler(raw, SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &r.compiler) !=
          SPVC_SUCCESS ||
      spvc_compiler_create_shader_resources(r.compiler, &r.resources) != SPVC_SUCCESS ||
      spvc_compiler_get_active_interface_variables(r.compiler, &active) != SPVC_SUCCESS) {
    return kInvalidArgument;
  }
  // Shares the compiler with r and differs only in its resource list, so ids from either list can
  // be queried through r.compiler.
  Reader used{r.compiler, nullptr};
  if (spvc_compiler_create_shader_resources_for_active_variables(r.compiler, &used.resources, active) != SPVC_SUCCESS) {
    return kInvalidArgument;
  }

  ShaderReflection& reflection = out.reflection;
  switch (spvc_compiler_get_execution_model(r.compiler)) {
    case SpvExecutionModelVertex: reflection.stage = ShaderStage::Vertex; break;
    case SpvExecutionModelFragment: reflection.stage = ShaderStage::Pixel; break;
    case SpvExecutionModelGLCompute: reflection.stage = ShaderStage::Compute; break;
    default: return kInvalidArgument;
  }
  // A compute shader has no stage signature, only a thread group size, read as x, y and z.
  if (reflection.stage == ShaderStage::Compute) {
    for (unsigned i = 0; i < 3; ++i) {
      reflection.threadGroupSize[i] =
          spvc_compiler_get_execution_mode_argument_by_index(r.compiler, SpvExecutionModeLocalSize, i);
    }
  } else {
    r.signature(SPVC_RESOURCE_TYPE_STAGE_INPUT, SPVC_BUILTIN_RESOURCE_TYPE_STAGE_INPUT, reflection.inputParameters,
                out.inputs);
    r.signature(SPVC_RESOURCE_TYPE_STAGE_OUTPUT, SPVC_BUILTIN_RESOURCE_TYPE_STAGE_OUTPUT, reflection.outputParameters,
                out.outputs);
  }
  if (reflection.stage == ShaderStage::Pixel) {
    // Depth and coverage are built-ins and do not appear in out.outputs, so a pixel shader that
    // writes only depth leaves writesColor false.
    for (const InterfaceLocation& o : out.outputs) out.writesColor |= o.location == 0;
  }
  // Has to come before declaredSignature, which looks for this function in the embedded source.
  out.entryPoint = Spirv::entryPointName(words, count);
  if (reflection.stage != ShaderStage::Compute) declaredSignature(words, count, out);

  const BindingRange cbRange{kConstantBufferBindingBase, kConstantBufferSlots};
  const BindingRange srvRange{kShaderResourceBindingBase, kShaderResourceSlots};
  const BindingRange samplerRange{kSamplerBindingBase, kSamplerSlots};
  const BindingRange uavRange{kUnorderedAccessBindingBase, kUnorderedAccessSlots};

  struct Kind {
    spvc_resource_type type;
    VkDescriptorType descriptor;
  };
  // The descriptor types are defaults: the image cases below change them for texel buffers. The
  // order here is also the order of reflection.boundResources, which is not sorted afterwards.
  const Kind kinds[] = {
      {SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER},
      {SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE},
      {SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS, VK_DESCRIPTOR_TYPE_SAMPLER},
      {SPVC_RESOURCE_TYPE_STORAGE_IMAGE, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE},
      {SPVC_RESOURCE_TYPE_STORAGE_BUFFER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER},
  };
  for (const Kind& kind : kinds) {
    size_t n = 0;
    const spvc_reflected_resource* items = used.list(kind.type, n);
    for (size_t i = 0; i < n; ++i) {
      const spvc_reflected_resource& item = items[i];
      DescriptorBinding b;
      b.binding = spvc_compiler_get_decoration(r.compiler, item.id, SpvDecorationBinding);
      b.type = kind.descriptor;
      b.count = r.arraySize(item.type_id);
      BoundResource resource;
      resource.name = item.name ? item.name : "";
      resource.bindCount = b.count;
      bool inRange = false;
      switch (kind.type) {
        case SPVC_RESOURCE_TYPE_UNIFORM_BUFFER: {
          inRange = slotOf(b.binding, cbRange, b.slot);
          b.kind = ResourceKind::ConstantBuffer;
          reflection.constantBuffers.push_back(constantBuffer(r, item, b.slot));
          // The block's type name replaces the item's own name, so that a bound resource and its
          // entry in constantBuffers can be matched by name.
          resource.name = reflection.constantBuffers.back().name;
          break;
        }
        case SPVC_RESOURCE_TYPE_SEPARATE_IMAGE: {
          inRange = slotOf(b.binding, srvRange, b.slot);
          spvc_type type = spvc_compiler_get_type_handle(r.compiler, item.type_id);
          // Typed buffers are also listed as images and differ only in their dimension. They need
          // a texel buffer descriptor in place of an image.
          if (spvc_type_get_image_dimension(type) == SpvDimBuffer) {
            b.type = VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
            b.kind = ResourceKind::TexelBuffer;
          } else {
            b.kind = ResourceKind::Texture;
          }
          break;
        }
        case SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS:
          inRange = slotOf(b.binding, samplerRange, b.slot);
          b.kind = ResourceKind::Sampler;
          break;
        case SPVC_RESOURCE_TYPE_STORAGE_IMAGE: {
          inRange = slotOf(b.binding, uavRange, b.slot);
          spvc_type type = spvc_compiler_get_type_handle(r.compiler, item.type_id);
          if (spvc_type_get_image_dimension(type) == SpvDimBuffer) {
            b.type = VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
          }
          // A typed buffer in a u register gets this kind too; only b.type tells it from an image.
          b.kind = ResourceKind::UavTexture;
          // Set because the shader uses a u register resource, even if it only reads from it.
          out.writesStorage = true;
          break;
        }
        default:  // structured and byte-address buffers: t registers read, u registers read and write
          // Both register kinds arrive as storage buffers, so the binding number alone tells them
          // apart. A number in neither range leaves inRange false.
          if (slotOf(b.binding, srvRange, b.slot)) {
            inRange = true;
            b.kind = ResourceKind::StructuredBuffer;
          } else if (slotOf(b.binding, uavRange, b.slot)) {
            inRange = true;
            b.kind = ResourceKind::UavStructuredBuffer;
            out.writesStorage = true;
          }
          break;
      }
      // One resource outside its range fails the whole module.
      if (!inRange) return kInvalidArgument;
      resource.kind = b.kind;
      resource.bindPoint = b.slot;
      reflection.boundResources.push_back(std::move(resource));
      out.bindings.push_back(b);
    }
  }
  // Ordered by binding number across all kinds. b.slot would not do as a key, since t0 and s0
  // share slot 0.
  std::sort(out.bindings.begin(), out.bindings.end(),
            [](const DescriptorBinding& a, const DescriptorBinding& b) { return a.binding < b.binding; });
  return kOk;
}

}  // namespace Platform::Gpu
