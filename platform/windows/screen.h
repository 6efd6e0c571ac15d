// TScreen: what the program knows of the screen (resolution, size, work area,
// monitors, fonts, cursors) and of its forms (the active form and control,
// kept by the control layer), and the global Screen object.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/stringlist.h"
#include "platform/graphics/drawtools.h"
#include "platform/windows/messages.h"

#include <memory>
#include <vector>

namespace velmora {

class TWinControl;
class TCustomForm;
class TForm;

enum TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

class TMonitor : public TObject {
    VELMORA_CLASS(TMonitor, TObject)
public:
    TMonitor(HMONITOR handle, Integer num) : FHandle(handle), FMonitorNum(num) {}

    HMONITOR GetHandle() const { return FHandle; }
    Integer GetMonitorNum() const { return FMonitorNum; }
    TRect GetBoundsRect() const;
    TRect GetWorkareaRect() const;
    Integer GetLeft() const { return GetBoundsRect().Left; }
    Integer GetTop() const { return GetBoundsRect().Top; }
    Integer GetWidth() const { return GetBoundsRect().Width(); }
    Integer GetHeight() const { return GetBoundsRect().Height(); }
    Boolean GetPrimary() const;
    Integer GetPixelsPerInch() const;

private:
    HMONITOR FHandle;
    Integer FMonitorNum;
};

class TScreen : public TComponent {
    VELMORA_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    // Tests and presenters set it; the system's dots per inch follow.
    Integer GetPixelsPerInch() const;
    void SetPixelsPerInch(Integer Value);

    // The primary monitor's size.
    Integer GetWidth() const;
    Integer GetHeight() const;
    // All monitors together.
    TRect GetDesktopRect() const;
    Integer GetDesktopLeft() const { return GetDesktopRect().Left; }
    Integer GetDesktopTop() const { return GetDesktopRect().Top; }
    Integer GetDesktopWidth() const { return GetDesktopRect().Width(); }
    Integer GetDesktopHeight() const { return GetDesktopRect().Height(); }
    // The primary monitor's work area.
    TRect GetWorkAreaRect() const;
    Integer GetWorkAreaLeft() const { return GetWorkAreaRect().Left; }
    Integer GetWorkAreaTop() const { return GetWorkAreaRect().Top; }
    Integer GetWorkAreaWidth() const { return GetWorkAreaRect().Width(); }
    Integer GetWorkAreaHeight() const { return GetWorkAreaRect().Height(); }

    Integer GetMonitorCount();
    // Raises EListError for an index outside 0..MonitorCount-1.
    TMonitor* GetMonitors(Integer Index);
    TMonitor* GetPrimaryMonitor();
    TMonitor* MonitorFromPoint(TPoint Point, TMonitorDefaultTo Default = mdNearest);
    TMonitor* MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default = mdNearest);
    TMonitor* MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default = mdNearest);

    // The font names the platform's text rendering serves, sorted.
    TStrings* GetFonts();
    TFont* GetHintFont() { return FHintFont.get(); }
    TFont* GetIconFont() { return FIconFont.get(); }
    TFont* GetMenuFont() { return FMenuFont.get(); }
    TFont* GetMessageFont() { return FMessageFont.get(); }
    TFont* GetCaptionFont() { return FCaptionFont.get(); }

    // Cursors are the class library's cursor numbers (its TCursor, a SmallInt:
    // crDefault 0, crArrow -2 ... crSizeAll -22; positive numbers are the
    // program's own). A cursor other than crDefault shows everywhere until set
    // back; crDefault lets the window under the mouse choose again.
    SmallInt GetCursor() const { return FCursor; }
    void SetCursor(SmallInt Value);
    // The shape of each cursor number; unknown numbers answer crDefault's.
    HCURSOR GetCursors(Integer Index) const;
    void SetCursors(Integer Index, HCURSOR Value);

    // ---- kept by the control layer
    TWinControl* GetActiveControl() const { return FActiveControl; }
    TCustomForm* GetActiveCustomForm() const { return FActiveCustomForm; }
    TForm* GetActiveForm() const { return FActiveForm; }
    // Fire OnActiveControlChange / OnActiveFormChange when they change.
    void SetActiveControl(TWinControl* Control);
    void SetActiveForm(TCustomForm* Form, TForm* AsForm);
    Integer GetCustomFormCount() const { return Integer(FFormList.size()); }
    TCustomForm* GetCustomForms(Integer Index) const;
    Integer GetFormCount() const;
    TForm* GetForms(Integer Index) const;
    // AsForm: the same form when it is a TForm, else null.
    void AddForm(TCustomForm* Form, TForm* AsForm);
    void RemoveForm(TCustomForm* Form);

    TNotifyEvent OnActiveControlChange;
    TNotifyEvent OnActiveFormChange;

    // Back to the start state (default fonts and cursors, no forms).
    void Reset();

private:
    void SyncMonitors();
    void ResetFonts();

    std::vector<std::unique_ptr<TMonitor>> FMonitors;
    std::unique_ptr<TStringList> FFonts;
    std::unique_ptr<TFont> FHintFont, FIconFont, FMenuFont, FMessageFont, FCaptionFont;
    SmallInt FCursor = 0; // crDefault
    std::vector<std::pair<Integer, HCURSOR>> FCursorMap;
    TWinControl* FActiveControl = nullptr;
    TCustomForm* FActiveCustomForm = nullptr;
    TForm* FActiveForm = nullptr;
    std::vector<std::pair<TCustomForm*, TForm*>> FFormList; // each form, and the same as a TForm or null
};

// The program's screen object; lives as long as the program.
extern TScreen* Screen;

} // namespace velmora
