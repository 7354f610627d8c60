#include "platform/ui/pango_text_measurer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/locale.h"
#include "platform/ui/text_measure_cache.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration for the whole process (it is loaded by
// the first font map); LeakSanitizer would report it at exit. This is the
// one definition of the suppression hook in the program: code that uses
// fontconfig through Pango links this file.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

namespace platform::ui {
namespace {

constexpr double kDefaultFontSize = 12;

// What a warm-up measures in each font, one piece per main-queue task: the
// first finds the font's fall-backs and opens its file, the second loads the
// glyphs of the screens' Latin letters, digits and punctuation, the third
// finds the CJK fall-back face and loads a few ideographs.
constexpr const char* kWarmUpPieces[] = {
    "A",
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:;!?@'\"-_()/+&%#*",
    "\u8d26\u53f7\u767b\u5f55",
};
// The pause before each warm-up task, so that other main-queue work comes
// in between.
constexpr Seconds kWarmUpGap = 0.005;

PangoWeight pangoWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::UltraLight:
      return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::Thin:
      return PANGO_WEIGHT_THIN;
    case FontWeight::Light:
      return PANGO_WEIGHT_LIGHT;
    case FontWeight::Regular:
      return PANGO_WEIGHT_NORMAL;
    case FontWeight::Medium:
      return PANGO_WEIGHT_MEDIUM;
    case FontWeight::Semibold:
      return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::Bold:
      return PANGO_WEIGHT_BOLD;
  }
  return PANGO_WEIGHT_NORMAL;
}

bool hasLanguage(std::string_view tag, std::string_view language) {
  return tag.starts_with(language) &&
         (tag.size() == language.size() || tag[language.size()] == '-');
}

// The Noto Sans CJK face for ideographs, kana and Hangul in the system font,
// as the phone picks its CJK fall-back: by the first Chinese, Japanese or
// Korean language among the preferred ones; Simplified Chinese otherwise.
std::string_view cjkFamilyForPreferredLanguages() {
  for (const std::string& tag : Locale::preferredLanguages()) {
    if (hasLanguage(tag, "ja")) return "Noto Sans CJK JP";
    if (hasLanguage(tag, "ko")) return "Noto Sans CJK KR";
    if (hasLanguage(tag, "zh")) {
      if (tag.find("-HK") != std::string::npos || tag.find("-MO") != std::string::npos) {
        return "Noto Sans CJK HK";
      }
      return tag.find("-Hant") != std::string::npos ? "Noto Sans CJK TC" : "Noto Sans CJK SC";
    }
  }
  return "Noto Sans CJK SC";
}

// Byte offset in UTF-8 of a UTF-16 index.
int byteIndex(const std::string& text, std::size_t index16) {
  return static_cast<int>(substringWithRange(text, {0, index16}).size());
}

// Appends a value's bytes to a cache key.
template <typename T>
void appendBytes(std::string& key, const T& value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  key.append(bytes, sizeof(T));
}

void appendText(std::string& key, std::string_view text) {
  appendBytes(key, text.size());
  key.append(text);
}

// The width Pango is given: none when it is unbounded.
double layoutWidth(double maxWidth) {
  return std::isfinite(maxWidth) && maxWidth > 0 ? maxWidth : kUnboundedWidth;
}

}  // namespace

struct PangoTextMeasurer::Impl {
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;

  TextMeasureCache measured;

  // The warm-up pieces waiting, one per main-queue task, and the fonts
  // warmed up already (by their Pango description).
  struct WarmUp {
    Font font;
    std::size_t piece;
  };
  std::deque<WarmUp> toWarm;
  std::set<std::string> warmed;
  bool warming = false;

  Impl() {
    fontMap = pango_cairo_font_map_new();
    context = pango_font_map_create_context(fontMap);
  }
  ~Impl() {
    if (context) g_object_unref(context);
    if (fontMap) g_object_unref(fontMap);
  }

  // A layout of the text; the caller unrefs it.
  PangoLayout* layout(const AttributedString& text, double maxWidth, int maxLines) {
    return layoutIn(context, text, maxWidth, maxLines);
  }

  static PangoLayout* layoutIn(PangoContext* context, const AttributedString& text, double maxWidth,
                               int maxLines) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_text(layout, text.string().c_str(), static_cast<int>(text.string().size()));
    PangoAttrList* list = pango_attr_list_new();
    const ParagraphStyle* style = nullptr;
    for (const auto& run : text.runs()) {
      const guint start = static_cast<guint>(byteIndex(text.string(), run.range.location));
      const guint end = static_cast<guint>(byteIndex(text.string(), run.range.end()));
      const Font font = run.attributes.font.value_or(Font::systemFontOfSize(kDefaultFontSize));
      PangoFontDescription* desc = pango_font_description_new();
      pango_font_description_set_family(desc, familiesFor(font).c_str());
      pango_font_description_set_weight(desc, pangoWeight(font.weight));
      pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
      PangoAttribute* fontAttr = pango_attr_font_desc_new(desc);
      pango_font_description_free(desc);
      fontAttr->start_index = start;
      fontAttr->end_index = end;
      pango_attr_list_insert(list, fontAttr);
      if (run.attributes.kern) {
        PangoAttribute* kern =
            pango_attr_letter_spacing_new(static_cast<int>(*run.attributes.kern * PANGO_SCALE));
        kern->start_index = start;
        kern->end_index = end;
        pango_attr_list_insert(list, kern);
      }
      if (run.attributes.paragraphStyle && !style) style = &*run.attributes.paragraphStyle;
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
    if (style) {
      pango_layout_set_spacing(layout, static_cast<int>(style->lineSpacing * PANGO_SCALE));
      if (style->lineHeightMultiple > 0) {
        pango_layout_set_line_spacing(layout, static_cast<float>(style->lineHeightMultiple));
      }
    }
    if (std::isfinite(layoutWidth(maxWidth))) {
      pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    if (maxLines > 0) {
      pango_layout_set_height(layout, -maxLines);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    return layout;
  }

  // The first use of a font finds its fall-back fonts and opens their files;
  // measuring the sample does that now. Later measurements are unchanged.
  void warm(const WarmUp& step) { measurePiece(context, step.font, step.piece); }

  static void measurePiece(PangoContext* context, const Font& font, std::size_t piece) {
    TextAttributes attributes;
    attributes.font = font;
    PangoLayout* sample =
        layoutIn(context, AttributedString(kWarmUpPieces[piece], attributes), kUnboundedWidth, 0);
    PangoRectangle logical{};
    pango_layout_get_extents(sample, nullptr, &logical);
    g_object_unref(sample);
  }

  // The costs that are the process's rather than a font map's (loading
  // fontconfig's configuration, opening the font files, cairo's fonts and
  // their glyphs, all shared by every font map) are paid on a global-queue
  // thread first, through a font map of its own that is kept for the life of
  // the process (Pango font maps are used by one thread at a time).
  static void warmSharedFonts(const std::vector<Font>& fonts) {
    static auto* mutex = new std::mutex;  // never destroyed: a pass may still run at exit
    static PangoContext* helper = nullptr;
    std::lock_guard lock(*mutex);
    if (helper == nullptr) helper = pango_font_map_create_context(pango_cairo_font_map_new());
    for (const Font& font : fonts) {
      for (std::size_t piece = 0; piece < std::size(kWarmUpPieces); ++piece) {
        measurePiece(helper, font, piece);
      }
    }
  }

  // Queues the next warm-up task while fonts wait.
  static void scheduleWarmUp(const std::shared_ptr<Impl>& impl) {
    if (impl->warming || impl->toWarm.empty()) return;
    impl->warming = true;
    DispatchQueue::main().after(kWarmUpGap, [weak = std::weak_ptr<Impl>(impl)] {
      const std::shared_ptr<Impl> self = weak.lock();
      if (!self) return;
      self->warming = false;
      if (self->toWarm.empty()) return;
      const WarmUp step = self->toWarm.front();
      self->toWarm.pop_front();
      self->warm(step);
      scheduleWarmUp(self);
    });
  }
};

// The key a font is warmed up under: what its Pango description holds.
static std::string warmUpKey(const Font& font) {
  std::string key = PangoTextMeasurer::familiesFor(font);
  appendBytes(key, font.weight);
  appendBytes(key, font.size);
  return key;
}

PangoTextMeasurer::PangoTextMeasurer() : impl_(std::make_shared<Impl>()) {}
PangoTextMeasurer::~PangoTextMeasurer() = default;

std::string PangoTextMeasurer::familiesFor(const Font& font) {
  // WenQuanYi stays behind Noto Sans CJK for machines without the latter.
  if (font.isChineseFamily()) {
    const bool traditional = font.name.starts_with("PingFangTC");
    return std::string(traditional ? "Noto Sans CJK TC" : "Noto Sans CJK SC") +
           ",WenQuanYi Micro Hei,DejaVu Sans,Sans";
  }
  return "DejaVu Sans,Noto Sans," + std::string(cjkFamilyForPreferredLanguages()) +
         ",WenQuanYi Micro Hei,Sans";
}

// Everything Impl::layout() reads, in the order it reads it: the text, each
// run's range, font families (which follow the preferred languages), weight,
// size and kerning, the first paragraph style's spacing, the width and the
// line limit. Colours and links do not change the size and are left out.
std::string PangoTextMeasurer::cacheKey(const AttributedString& text, double maxWidth,
                                        int maxLines) {
  std::string key;
  key.reserve(text.string().size() + 64 * text.runs().size() + 32);
  appendText(key, text.string());
  bool styled = false;
  for (const auto& run : text.runs()) {
    appendBytes(key, run.range.location);
    appendBytes(key, run.range.length);
    const Font font = run.attributes.font.value_or(Font::systemFontOfSize(kDefaultFontSize));
    appendText(key, familiesFor(font));
    appendBytes(key, font.weight);
    appendBytes(key, font.size);
    appendBytes(key, run.attributes.kern.value_or(0.0));
    if (run.attributes.paragraphStyle && !styled) {
      styled = true;
      appendBytes(key, run.attributes.paragraphStyle->lineSpacing);
      appendBytes(key, run.attributes.paragraphStyle->lineHeightMultiple);
    }
  }
  appendBytes(key, styled);
  appendBytes(key, layoutWidth(maxWidth));
  appendBytes(key, std::max(maxLines, 0));
  return key;
}

void PangoTextMeasurer::warmUp(const std::vector<Font>& fonts) {
  std::vector<Font> fresh;
  for (const Font& font : fonts) {
    if (impl_->warmed.insert(warmUpKey(font)).second) fresh.push_back(font);
  }
  if (fresh.empty()) return;
  // The shared costs first, off the main thread; then this measurer's own
  // font map, a piece per main-queue task.
  DispatchQueue::global().async([weak = std::weak_ptr<Impl>(impl_), fresh] {
    Impl::warmSharedFonts(fresh);
    DispatchQueue::main().async([weak, fresh] {
      const std::shared_ptr<Impl> self = weak.lock();
      if (!self) return;
      for (const Font& font : fresh) {
        for (std::size_t piece = 0; piece < std::size(kWarmUpPieces); ++piece) {
          self->toWarm.push_back({font, piece});
        }
      }
      Impl::scheduleWarmUp(self);
    });
  });
}

void PangoTextMeasurer::clearCache() {
  impl_->measured.clear();
}

Size PangoTextMeasurer::measure(const AttributedString& text, double maxWidth, int maxLines) {
  if (text.length() == 0) return {0, 0};
  std::string key = cacheKey(text, maxWidth, maxLines);
  if (const std::optional<Size> known = impl_->measured.find(key)) return *known;
  PangoLayout* layout = impl_->layout(text, maxWidth, maxLines);
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  const Size size{static_cast<double>(logical.width) / PANGO_SCALE,
                  static_cast<double>(logical.height) / PANGO_SCALE};
  impl_->measured.insert(std::move(key), size);
  return size;
}

std::optional<std::size_t> PangoTextMeasurer::characterIndexAt(const AttributedString& text,
                                                               double maxWidth, Point point) {
  if (text.length() == 0) return std::nullopt;
  PangoLayout* layout = impl_->layout(text, maxWidth, 0);
  int index = 0;
  int trailing = 0;
  const gboolean inside =
      pango_layout_xy_to_index(layout, static_cast<int>(point.x * PANGO_SCALE),
                               static_cast<int>(point.y * PANGO_SCALE), &index, &trailing);
  g_object_unref(layout);
  if (!inside) return std::nullopt;
  return utf16Length(std::string_view(text.string()).substr(0, static_cast<std::size_t>(index)));
}

}  // namespace platform::ui
