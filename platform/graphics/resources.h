// Named bitmaps: the program's bitmap resources are drawn by the program
// itself. Each name has a generator that sizes a bitmap and draws it at a
// scale (100 per cent: the designed size); units register theirs when they
// start, with variant names for the larger scalings when they need them
// ("FIRST_150", "KXRIGHT200"). The platform's own button glyphs are always
// there: BBOK, BBCANCEL, BBHELP, BBYES, BBNO, BBCLOSE, BBABORT, BBRETRY,
// BBIGNORE, BBALL, each two 18 x 18 images side by side (normal, then
// disabled) on a clOlive background (the bottom-left pixel, so the bitmap's
// automatic transparent colour).
#pragma once

#include "platform/graphics/gdiobjects.h"
#include "platform/rtl/types.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace velmora {

class TBitmap;

// Sets the bitmap's size and draws the image at ScalePercent.
using TBitmapResourceGenerator = std::function<void(TBitmap* Bitmap, Integer ScalePercent)>;

// Names are compared without regard to case. Raises EInvalidOperation for an
// empty name or a missing generator, and when the name is already taken.
void RegisterBitmapResource(const String& Name, TBitmapResourceGenerator Generator);
// Registers Name + Separator + scale for each scale (e.g. "FIRST" with "_"
// and 150 gives "FIRST_150"), each drawing Name's image at that scale.
// Raises EResNotFound when Name is not registered.
void RegisterBitmapResourceScales(const String& Name, const String& Separator, std::initializer_list<Integer> Scales);
bool BitmapResourceExists(const String& Name);
// The registered names, in registration order.
std::vector<String> BitmapResourceNames();

// A new bitmap with the resource drawn at ScalePercent of its own scale (so
// "FIRST_150" at 100 is drawn at 150 per cent). Raises EResNotFound
// ("Resource X not found") for an unknown name and EArgumentOutOfRangeException
// for a scale outside 1 to 1000 per cent.
std::unique_ptr<TBitmap> LoadBitmapResource(const String& Name, Integer ScalePercent = 100);
// The same into an existing bitmap (TBitmap::LoadFromResourceName).
void LoadBitmapResource(TBitmap* Bitmap, const String& Name, Integer ScalePercent = 100);

// ---- the system's own bitmaps
inline constexpr Integer OBM_CHECKBOXES = 32759;
inline constexpr Integer OBM_CHECK = 32760;
// The size of one unthemed check box (13 pixels at 96 dots per inch).
TSize SystemCheckSize();
// A new bitmap of a system bitmap (the caller deletes it with DeleteObject);
// null for another id or a program's own instance. OBM_CHECKBOXES: the
// strip of unthemed check faces, four columns (unchecked, checked, pushed,
// pushed checked) by three rows (check box, radio button, three-state
// check box), each cell SystemCheckSize. OBM_CHECK: the check mark, black on
// white, in one cell.
HBITMAP LoadBitmap(HINSTANCE Instance, Integer ID);

namespace resources {
// The registry's entries, for the tests' reset to the start-up state.
struct TRegistrySnapshot;
std::shared_ptr<const TRegistrySnapshot> SaveBitmapResources();
void RestoreBitmapResources(const std::shared_ptr<const TRegistrySnapshot>& Saved);
} // namespace resources

} // namespace velmora
