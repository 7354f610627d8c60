#include "platform/ui/text/pango_text_measurer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/locale.h"
#include "platform/ui/text/text_measure_cache.h"
#include "platform/ui/text/utf16.h"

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

// What a warm-up measures in each font: the first piece finds the font's
// fall-backs and opens its file, the second loads the glyphs of the screens'
// Latin letters, digits and punctuation and of the ellipsis that ends a text
// cut short, the third finds the CJK fall-back face and loads a few
// ideographs. The characters asked for (warmUpCharacters) come after them.
constexpr const char* kWarmUpPieces[] = {
    "A",
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:;!?@'\"-_()/+&%#*\u2026",
    "\u8d26\u53f7\u767b\u5f55",
};

// Warm-ups run on the global queue while the process may be exiting.
// HarfBuzz (under Pango) frees its tables in exit handlers of its own, which
// it registers at its first use: a warm-up still shaping then would read
// freed memory. After the first sample (HarfBuzz's handlers are registered by
// then) an exit handler of ours is registered, so it runs before them: it
// stops the warm-ups between samples and waits, within a bound, for the
// samples being measured.
constexpr auto kWarmUpExitWait = std::chrono::milliseconds(500);

struct WarmUpsAtExit {
  std::mutex mutex;
  std::condition_variable idle;
  int measuring = 0;
  bool exiting = false;
};

WarmUpsAtExit& warmUpsAtExit() {
  static auto* const state = new WarmUpsAtExit();  // lives for the process
  return *state;
}

void stopWarmUpsAtExit() {
  WarmUpsAtExit& state = warmUpsAtExit();
  std::unique_lock lock(state.mutex);
  state.exiting = true;
  state.idle.wait_for(lock, kWarmUpExitWait, [&] { return state.measuring == 0; });
}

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

  // The fonts asked to be warmed up (by their Pango description, and as
  // that description), the latest warm-up asked for, the one whose font map
  // is in use and how many fonts that map was warmed with.
  struct WarmFont {
    std::string families;
    PangoWeight weight;
    double size;
  };
  std::set<std::string> warmKeys;
  std::vector<WarmFont> warmFonts;
  // The characters asked to be warmed up, and the same as one text.
  std::set<char32_t> warmCharacterSet;
  std::string warmCharacters;
  std::uint64_t warmUpsAsked = 0;
  std::uint64_t warmUpInUse = 0;
  std::size_t warmedInUse = 0;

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

  // A warm-up: a font map of its own, made and used on a global-queue
  // thread, in which every piece of every font is measured (finding the
  // fonts' fall-backs, opening their files, loading glyphs: the costs of a
  // font's first use in a font map).
  struct WarmMap {
    PangoFontMap* fontMap = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(fontMap);
    WarmMap() = default;
    WarmMap(const WarmMap&) = delete;
    WarmMap& operator=(const WarmMap&) = delete;
    ~WarmMap() {
      if (context) g_object_unref(context);
      if (fontMap) g_object_unref(fontMap);
    }
  };

  // One sample of a warm-up, unless the process is exiting; false once it is.
  static bool warmUpSample(PangoContext* context, const PangoFontDescription* desc,
                           std::string_view piece) {
    WarmUpsAtExit& state = warmUpsAtExit();
    {
      std::lock_guard lock(state.mutex);
      if (state.exiting) return false;
      ++state.measuring;
    }
    measureSample(context, desc, piece);
    {
      std::lock_guard lock(state.mutex);
      --state.measuring;
      state.idle.notify_all();
    }
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(stopWarmUpsAtExit); });
    return true;
  }

  static void measureSample(PangoContext* context, const PangoFontDescription* desc,
                            std::string_view piece) {
    PangoLayout* sample = pango_layout_new(context);
    pango_layout_set_font_description(sample, desc);
    pango_layout_set_text(sample, piece.data(), static_cast<int>(piece.size()));
    PangoRectangle logical{};
    pango_layout_get_extents(sample, nullptr, &logical);
    g_object_unref(sample);
  }

  static void measureSamples(PangoContext* context, const std::vector<WarmFont>& fonts,
                             std::string_view characters) {
    for (const WarmFont& font : fonts) {
      PangoFontDescription* desc = pango_font_description_new();
      pango_font_description_set_family(desc, font.families.c_str());
      pango_font_description_set_weight(desc, font.weight);
      pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
      bool going = true;
      for (const char* piece : kWarmUpPieces) going = going && warmUpSample(context, desc, piece);
      if (going && !characters.empty()) going = warmUpSample(context, desc, characters);
      pango_font_description_free(desc);
      if (!going) return;
    }
  }

  // A new font map with every font and character asked so far, warmed off
  // the main thread; the main thread only swaps it in.
  static void startWarmUp(const std::shared_ptr<Impl>& self) {
    const std::uint64_t number = ++self->warmUpsAsked;
    DispatchQueue::global().async([weak = std::weak_ptr<Impl>(self), fonts = self->warmFonts,
                                   characters = self->warmCharacters, number] {
      auto map = std::make_shared<WarmMap>();
      measureSamples(map->context, fonts, characters);
      DispatchQueue::main().async([weak, map, number, count = fonts.size()] {
        if (const std::shared_ptr<Impl> impl = weak.lock()) impl->adopt(*map, number, count);
      });
    });
  }

  // Measures from then on in the warmed font map of warm-up `number`
  // (unless a later one is in use already); its fonts' next measurements
  // find everything loaded. Measurements are the same in any font map.
  void adopt(WarmMap& map, std::uint64_t number, std::size_t fonts) {
    if (number <= warmUpInUse) return;
    std::swap(context, map.context);
    std::swap(fontMap, map.fontMap);
    warmUpInUse = number;
    warmedInUse = fonts;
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
  bool fresh = false;
  for (const Font& font : fonts) {
    if (!impl_->warmKeys.insert(warmUpKey(font)).second) continue;
    impl_->warmFonts.push_back({familiesFor(font), pangoWeight(font.weight), font.size});
    fresh = true;
  }
  if (fresh) Impl::startWarmUp(impl_);
}

void PangoTextMeasurer::warmUpCharacters(std::string_view characters) {
  bool fresh = false;
  for (const char32_t character : decodeUtf8(characters)) {
    // Line breaks and other controls draw no glyph.
    if (character < 0x20 || character == 0x7f) continue;
    if (!impl_->warmCharacterSet.insert(character).second) continue;
    impl_->warmCharacters += encodeUtf8(character);
    fresh = true;
  }
  // Without a font yet, the first font's warm-up takes them.
  if (fresh && !impl_->warmFonts.empty()) Impl::startWarmUp(impl_);
}

std::size_t PangoTextMeasurer::warmedFonts() const {
  return impl_->warmedInUse;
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
