/*
 * Loads an SVG file, finds out whether its fills share one colour, and draws it at a requested
 * size into a GPU image. setSize makes and clears the image, then render loads the file afresh,
 * recolours a monochrome figure, resizes a root that has its own size and draws. Load failures
 * leave the constructor as exceptions, which render and canLoadFile turn into false.
 */
#include "graphics/SvgDocument.h"

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "graphics/Direct2DService.h"
#include "graphics/RenderTargetDirect3D.h"
#include "platform/system/FileIo.h"

namespace Media {

namespace Draw = Platform::Draw;

SvgDocument::SvgDocument(const std::wstring& path) {
  constexpr const char* place = "Media::SvgDocument::SvgDocument";
  const std::string file = System::toNarrow(path);
  int fd = -1;
  // Opened and closed at once, just to raise the system's error code for an unreadable file; load
  // then reads the file again by name.
  if (const int error = Platform::FileIo::open(file, Platform::FileIo::OpenMode::Read, fd); error != 0) {
    throw System::makeFailedCallException("SHCreateStreamOnFileEx", place, System::hresultFromWin32(error));
  }
  Platform::FileIo::close(fd);
  if (const Draw::Status s = Draw::SvgDocument::load(file, document); s != Draw::kOk) {
    throw System::makeFailedCallException("Direct3DService::Get().d2dContext->CreateSvgDocument", place, s);
  }
  Draw::SvgElement root = document->getRoot();
  System::ColorRGBA colour{0, 0, 0, 0};
  monochrome = checkMonochrome(root, colour);
  // setColor replaces only fills that are specified, so the root gets one to replace; elements
  // without a fill of their own inherit it.
  if (colour.a == 0) {
    // No fill colour anywhere: the figure draws in white, which the recolouring then replaces.
    if (const Draw::Status s = root.setPaintColor("fill", {1, 1, 1, 1}); s != Draw::kOk) {
      throw System::makeFailedCallException("element->SetAttributeValue", place, s);
    }
  }
  hasSize = root.isAttributeSpecified("width") || root.isAttributeSpecified("height");
}

bool SvgDocument::checkMonochrome(Draw::SvgElement element, System::ColorRGBA& colour) {
  if (element.isAttributeSpecified("fill")) {
    Draw::SvgPaint paint;
    if (const Draw::Status s = element.getPaint("fill", paint); s != Draw::kOk) {
      throw System::makeFailedCallException("element->GetAttributeValue", "Media::SvgDocument::checkMonochrome", s);
    }
    if (paint.type == Draw::SvgPaintType::Color) {
      const Draw::Color& c = paint.color;
      if (c.r != colour.r || c.g != colour.g || c.b != colour.b) {
        // An alpha above 0 marks a colour as already taken, so a second, different one ends the
        // test: red, then blue gives false, while red twice, even at different alphas, goes on.
        if (colour.a > 0) return false;
        colour = {c.r, c.g, c.b, c.a};
      }
    }
  }
  for (Draw::SvgElement child = element.getFirstChild(); child.valid(); child = child.getNextSibling()) {
    if (!checkMonochrome(child, colour)) return false;
  }
  return true;
}

void SvgDocument::setColor(Draw::SvgElement element, const System::ColorRGBA& colour) {
  constexpr const char* place = "Media::SvgDocument::setColor";
  // Elements without a fill are left alone and keep inheriting; paints that are not plain colours
  // stay as they are.
  if (element.isAttributeSpecified("fill")) {
    Draw::SvgPaint paint;
    if (const Draw::Status s = element.getPaint("fill", paint); s != Draw::kOk) {
      throw System::makeFailedCallException("element->GetAttributeValue", place, s);
    }
    if (paint.type == Draw::SvgPaintType::Color) {
      if (const Draw::Status s = element.setPaintColor("fill", {colour.r, colour.g, colour.b, paint.color.a});
          s != Draw::kOk) {
        throw System::makeFailedCallException("paint->SetColor", place, s);
      }
    }
  }
  for (Draw::SvgElement child = element.getFirstChild(); child.valid(); child = child.getNextSibling()) {
    setColor(child, colour);
  }
}

bool SvgDocument::render(const std::wstring& path, uint32_t width, uint32_t height, const System::ColorRGBA& colour,
                         D2DImageTarget& image) {
  RenderTargetDirect3D target(image);
  // The drawing is open before the file is loaded, so a failed load also has to leave through the
  // scope.
  RenderTargetDirect3D::DrawScope scope(target);
  try {
    SvgDocument svg(path);
    Draw::SvgElement root = svg.document->getRoot();
    if (svg.monochrome) setColor(root, colour);
    // One of the two attributes is enough to have both replaced by the requested size.
    if (svg.hasSize) {
      Draw::Status s = root.setAttributeValue("width", static_cast<float>(width));
      if (s == Draw::kOk) s = root.setAttributeValue("height", static_cast<float>(height));
      if (s != Draw::kOk)
        throw System::makeFailedCallException("element->SetAttributeValue", "Media::SvgDocument::setSize", s);
    }
    target.context().drawSvgDocument(*svg.document, static_cast<float>(width), static_cast<float>(height));
  } catch (const System::Error&) {
    return false;  // the scope ends the drawing without uploading it
  }
  // Stands outside the try, so an error raised here reaches the caller instead of becoming false.
  scope.end();
  return true;
}

std::unique_ptr<D2DImageTarget> SvgDocument::setSize(const std::wstring& path, uint32_t width, uint32_t height,
                                                     const System::ColorRGBA& colour, int32_t pixelFormat) {
  D2DImageFactory* images = Direct2DService::Get().imageFactory;
  if (!images) throw System::makeException("Media::SvgDocument::setSize", "GPU image factory not set.");
  std::unique_ptr<D2DImageTarget> image = images->createImage(width, height, pixelFormat);
  // render draws over what the image holds, so it has to start out transparent.
  image->clear({0, 0, 0, 0});
  if (!render(path, width, height, colour, *image)) return nullptr;
  return image;
}

bool SvgDocument::isSvgFile(const std::wstring& path) { return System::FileName::getExtension(path) == L"svg"; }

// Parses the whole document and throws it away; the extension is not looked at.
bool SvgDocument::canLoadFile(const std::wstring& path) {
  try {
    SvgDocument svg(path);
    return true;
  } catch (const System::Error&) {
    return false;
  }
}

}  // namespace Media
