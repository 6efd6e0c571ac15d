/*
 * Checks forms from creation to destruction: focus order, modal loops, closing, activation, window
 * styles and size limits, form files, frames, data modules and the choice of a monitor. The modal
 * tests hand Responder a callback that gets the form while ShowModal is running, and there set the
 * result, close the form or queue input for the loop. Other tests act on shown forms by methods or
 * messages, and pump where the effect comes through the message queue. The resource finder, the
 * main form and the monitors are global, so the tests that replace them reset them before they
 * end.
 */
#include "platform/controls/forms.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/controls/customframe.h"
#include "platform/controls/datamodule.h"
#include "platform/controls/edit.h"
#include "platform/controls/headercontrol.h"
#include "platform/controls/listbox.h"
#include "platform/controls/maskedit.h"
#include "platform/controls/memo.h"
#include "platform/controls/menus.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panels.h"
#include "platform/controls/splitter.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/toolbar.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/controlstest.h"
#include "tests/support/formtext.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

// A push button in miniature: clicking it sets its form's modal result.
class TResultButton : public TWinControl {
    VELMORA_CLASS(TResultButton, TWinControl)
public:
    // The form is owner and parent at once: as owner it frees the button, and as parent it is what
    // GetParentForm finds when the button is clicked.
    TResultButton(TCustomForm* Form, TModalResult Result, TRect Where) : TWinControl(Form), FResult(Result) {
        SetControlStyle({csClickEvents, csCaptureMouse});
        SetBoundsRect(Where);
        SetParent(Form);
    }

protected:
    void Click() override {
        TWinControl::Click();
        // Storing the result is all a click does to end a dialog; the loop in ShowModal sees it
        // and starts closing the form.
        if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(FResult);
    }

private:
    TModalResult FResult;
};

class FormsTest : public ControlsTest {
protected:
    // A dialog with an OK button, not yet shown.
    TForm* MakeDialog() {
        // The form has no owner, so the caller must free it, either through a unique_ptr or by
        // letting the form free itself with caFree.
        auto* f = new TForm(nullptr);
        // The name matters: the error raised by a modal loop without input quotes it.
        f->SetName(u"Dialog");
        f->SetPosition(poDesigned);
        f->SetBounds(200, 150, 300, 200);
        Ok = new TResultButton(f, mrOk, Bounds(20, 20, 80, 25));
        return f;
    }
    // Points into the dialog made last. The dialog owns the button, so the pointer is stale once
    // that dialog is gone.
    TResultButton* Ok = nullptr;
};

TEST_F(FormsTest, NextDialogControlMovesTheFocusInTabOrder) {
    TForm* form = ShowForm();
    auto* first = new TEdit(form);
    first->SetParent(form);
    auto* second = new TEdit(form);
    second->SetParent(form);
    second->SetTop(40);
    first->SetFocus();
    // With lParam 0, wParam gives the direction: 0 moves to the next control in tab order, and a
    // nonzero value, as in the second message, to the previous one.
    SendMessage(form->GetHandle(), WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(form->GetActiveControl(), second);
    SendMessage(form->GetHandle(), WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(form->GetActiveControl(), first);
    // With a nonzero lParam, wParam is no longer a direction but the handle of the window that
    // gets the focus.
    SendMessage(form->GetHandle(), WM_NEXTDLGCTL, WPARAM(second->GetHandle()), 1);
    EXPECT_EQ(form->GetActiveControl(), second);
    delete form;
}

TEST_F(FormsTest, AFormForgetsItsMainMenuWhenTheMenuGoes) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    // The menu has no owner, so the test may delete it while the form still refers to it. The form
    // has to drop its pointer by itself, or GetMenu would return a freed object.
    auto* menu = new TMainMenu(nullptr);
    form->SetMenu(menu);
    EXPECT_EQ(form->GetMenu(), menu);
    delete menu;
    EXPECT_EQ(form->GetMenu(), nullptr);
}

TEST_F(FormsTest, AModalFormReturnsTheResultTheResponderGives) {
    TForm* main = ShowForm();
    std::unique_ptr<TForm> dialog(MakeDialog());
    bool sawModal = false;
    Responder.OnModalForm([&](TCustomForm* f) {
        // This runs inside ShowModal, when the modal state can be observed: the dialog is showing,
        // is the current modal form and carries fsModal, while the main window is disabled. The
        // outcome is kept in a flag and checked after the loop has ended.
        sawModal = f == dialog.get() && f->GetShowing() && GetModalForm() == f &&
                   (f->GetFormState().Contains(fsModal)) && !IsWindowEnabled(main->GetHandle());
        f->SetModalResult(mrYes);
    });
    EXPECT_EQ(dialog->ShowModal(), mrYes);
    EXPECT_TRUE(sawModal);
    // The dialog is hidden after the loop, not freed, so the unique_ptr still owns a live form and
    // its state can be read.
    EXPECT_FALSE(dialog->GetVisible());
    EXPECT_FALSE(dialog->GetFormState().Contains(fsModal));
    EXPECT_EQ(GetModalForm(), nullptr);
    // The other windows work again and the activation comes back.
    EXPECT_TRUE(IsWindowEnabled(main->GetHandle()));
    EXPECT_EQ(GetActiveWindow(), main->GetHandle());
    delete main;
}

TEST_F(FormsTest, TheModalLoopRunsInputUntilAButtonSetsTheResult) {
    std::unique_ptr<TForm> dialog(MakeDialog());
    String typed;
    auto* field = new TWinControl(dialog.get());
    field->SetBounds(20, 60, 100, 25);
    field->SetTabStop(true);
    field->SetParent(dialog.get());
    field->OnKeyPress = [&](TObject*, Char& Key) { typed += Key; };
    // The field is made the active control before the form is shown, so that the queued characters
    // reach its OnKeyPress handler and not the button.
    dialog->SetActiveControl(field);
    Responder.OnModalForm([&](TCustomForm*) {
        // The text is queued ahead of the click, because the click sets the result that ends the
        // loop.
        QueueText(u"abc");
        QueueClick(Ok);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(typed, u"abc");
}

TEST_F(FormsTest, CloseQueryCanKeepAModalFormOpen) {
    std::unique_ptr<TForm> dialog(MakeDialog());
    int asked = 0;
    // The first query computes 1 > 1 and refuses, the second 2 > 1 and agrees.
    dialog->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++asked > 1; };
    std::vector<TCloseAction> closed;
    dialog->OnClose = [&](TObject*, TCloseAction& Action) { closed.push_back(Action); };
    Responder.OnModalForm([&](TCustomForm*) {
        // Two clicks are needed: the first sets mrOk but the close query turns it down, so the
        // loop goes on and must find a second click to end.
        QueueClick(Ok);
        QueueClick(Ok);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(asked, 2);
    // A single entry shows that OnClose did not run for the refused attempt, and that the action
    // offered to a modal form is caHide.
    EXPECT_EQ(closed, std::vector<TCloseAction>{caHide});
}

TEST_F(FormsTest, AModalFormWaitingForInputThatCannotComeRaises) {
    std::unique_ptr<TForm> dialog(MakeDialog());
    try {
        // No responder callback is set, so nothing queues input or sets a result. The loop has to
        // notice this and raise instead of blocking the test run.
        dialog->ShowModal();
        FAIL() << "the loop should not wait forever";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"Modal form 'Dialog' waits for input that cannot arrive");
    }
    // The exception path must undo the modal state just as a normal end does, or the form would
    // stay on the screen and count as the current modal form.
    EXPECT_FALSE(dialog->GetVisible());
    EXPECT_FALSE(dialog->GetFormState().Contains(fsModal));
    EXPECT_EQ(GetModalForm(), nullptr);
    // A visible form cannot become modal.
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, ClosingAModalFormCancelsItAndCaFreeFreesItAfterwards) {
    // A raw pointer is used here because caFree makes the form free itself; a unique_ptr would
    // delete it a second time.
    TForm* dialog = MakeDialog();
    bool destroyed = false;
    dialog->OnDestroy = [&](TObject*) { destroyed = true; };
    dialog->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
    Responder.OnModalForm([](TCustomForm* f) { f->Close(); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    // The form is still alive when ShowModal returns, which lets the call finish on a valid
    // object. The pump afterwards carries out the postponed release.
    EXPECT_FALSE(destroyed);
    Pump();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Screen->GetCustomFormCount(), 0);
}

TEST_F(FormsTest, CloseOfAModelessFormFollowsOnClose) {
    struct TCase {
        TCloseAction Action;
        bool Visible, Freed;
    };
    // Hiding keeps the form object, caNone leaves it on the screen, and caFree destroys it once
    // messages are pumped.
    const TCase cases[] = {{caHide, false, false}, {caNone, true, false}, {caFree, false, true}};
    for (const TCase& c : cases) {
        TForm* form = ShowForm();
        bool destroyed = false;
        form->OnDestroy = [&](TObject*) { destroyed = true; };
        form->OnClose = [&](TObject*, TCloseAction& Action) { Action = c.Action; };
        form->Close();
        Pump();
        EXPECT_EQ(destroyed, c.Freed) << c.Action;
        // After caFree the pointer is dangling, so the form is touched and deleted only if
        // OnDestroy has not run. That delete fires OnDestroy too and writes to the local flag, so
        // it has to come before the flag goes out of scope.
        if (!destroyed) {
            EXPECT_EQ(form->GetVisible(), c.Visible) << c.Action;
            delete form;
        }
    }
    // WM_CLOSE is a Close; refusing in OnCloseQuery keeps the form.
    TForm* form = ShowForm();
    form->OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = false; };
    SendMessage(form->GetHandle(), WM_CLOSE);
    EXPECT_TRUE(form->GetVisible());
    delete form;
}

TEST_F(FormsTest, ShowingActivatesAndTheScreenFollowsTheActiveForm) {
    std::vector<std::string> log;
    auto* first = new TForm(nullptr);
    first->SetName(u"First");
    first->SetPosition(poDesigned);
    // The entry records whether the window is already visible when OnShow runs. The expected log
    // holds the plain text, so OnShow comes before the window appears, and OnActivate follows it.
    first->OnShow = [&](TObject*) { log.push_back(first->GetHandle() && IsWindowVisible(first->GetHandle())
                                                        ? "First:OnShow (visible)"
                                                        : "First:OnShow"); };
    first->OnActivate = [&](TObject*) { log.push_back("First:OnActivate"); };
    first->OnDeactivate = [&](TObject*) { log.push_back("First:OnDeactivate"); };
    first->Show();
    EXPECT_EQ(log, (std::vector<std::string>{"First:OnShow", "First:OnActivate"}));
    EXPECT_EQ(Screen->GetActiveCustomForm(), first);
    EXPECT_EQ(GetActiveWindow(), first->GetHandle());

    auto* second = new TForm(nullptr);
    second->SetName(u"Second");
    second->OnActivate = [&](TObject*) { log.push_back("Second:OnActivate"); };
    log.clear();
    second->Show();
    // The old form hears of its deactivation before the new one of its activation. The second form
    // has no OnShow handler, so showing it adds no entry of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"First:OnDeactivate", "Second:OnActivate"}));
    EXPECT_EQ(Screen->GetActiveCustomForm(), second);
    EXPECT_EQ(Screen->GetActiveForm(), second);
    // Hiding the active form activates the other.
    log.clear();
    second->Hide();
    EXPECT_EQ(Screen->GetActiveCustomForm(), first);
    // Only the last entry is compared, so anything logged earlier while hiding does not matter.
    EXPECT_EQ(log.back(), "First:OnActivate");
    delete second;
    delete first;
    EXPECT_EQ(Screen->GetActiveCustomForm(), nullptr);
}

TEST_F(FormsTest, PositionAndStylesShapeTheWindow) {
    struct TCase {
        TFormBorderStyle Border;
        TFormStyle Style;
        // These are the bits that must be present. The test masks the real style with them, so
        // further bits in the window's style are not reported.
        DWORD HasStyle;
        DWORD HasExStyle;
    };
    const TCase cases[] = {
        {bsSizeable, fsNormal, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX, 0},
        {bsDialog, fsNormal, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME},
        {bsNone, fsStayOnTop, WS_POPUP, WS_EX_TOPMOST},
        {bsToolWindow, fsNormal, WS_CAPTION, WS_EX_TOOLWINDOW},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<TForm> f(new TForm(nullptr));
        f->SetBorderStyle(c.Border);
        f->SetFormStyle(c.Style);
        // The position overrides the left and top given next: (1920 - 400) / 2 = 760 and (1080 -
        // 300) / 2 = 390.
        f->SetPosition(poScreenCenter);
        f->SetBounds(0, 0, 400, 300);
        f->Show();
        const DWORD style = DWORD(GetWindowLongPtr(f->GetHandle(), GWL_STYLE));
        const DWORD exStyle = DWORD(GetWindowLongPtr(f->GetHandle(), GWL_EXSTYLE));
        EXPECT_EQ(style & c.HasStyle, c.HasStyle) << c.Border;
        EXPECT_EQ(exStyle & c.HasExStyle, c.HasExStyle) << c.Border;
        // Centred on the 1920 x 1080 screen.
        EXPECT_EQ(f->GetBoundsRect(), Bounds(760, 390, 400, 300)) << c.Border;
    }
    TForm f(nullptr);
    EXPECT_THROW(f.SetFormStyle(fsMDIChild), EInvalidOperation);
}

TEST_F(FormsTest, AFormWiderThanTheScreenTakesTheLargestSizeItsWindowMayHave) {
    // The limit is asked from the system metrics instead of being written as a number, so the
    // cases stay right for other screen sizes.
    const Integer mx = GetSystemMetrics(SM_CXMAXTRACK);
    struct TCase {
        Integer Asked;
        Integer Kept;
    };
    // One width below the limit, one exactly at it, one a single pixel above and one far beyond;
    // the last two must both end at the limit.
    const TCase cases[] = {{640, 640}, {mx, mx}, {mx + 1, mx}, {320000000, mx}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Asked);
        // As read from a form file, and as set on a form already shown.
        std::unique_ptr<TComponent> holder = test::ReadFormText(
            u"object Wide: TForm\n"
            u"  Left = 10\n  Top = 20\n  Width = " + IntToStr(c.Asked) + u"\n  Height = 200\n"
            u"  object Top1: TPanel\n    Align = alTop\n    Height = 41\n  end\n"
            u"  object Beyond: TPanel\n    Left = 8\n    Top = 50\n    Width = 5000\n  end\n"
            u"end\n");
        // The holder keeps ownership and this is a borrowed pointer; the cast also proves that the
        // text produced a form.
        auto* read = dynamic_cast<TForm*>(holder.get());
        ASSERT_NE(read, nullptr);
        auto set = std::make_unique<TForm>(nullptr);
        set->SetBounds(10, 20, 300, 200);
        set->Show();
        set->SetWidth(c.Asked);
        // Both routes to a large width must give a form that can be shown, pumped and painted
        // without an exception, and then report the limited width with the height unchanged.
        for (TForm* f : {read, set.get()}) {
            EXPECT_NO_THROW({
                f->Show();
                Application->ProcessMessages();
                TBitmap bitmap(Integer(320), Integer(240));
                f->PaintTo(bitmap.GetCanvas()->GetHandle(), 0, 0);
            });
            EXPECT_EQ(f->GetWidth(), c.Kept);
            EXPECT_EQ(f->GetHeight(), 200);
        }
        // The top-aligned panel has to follow the client width the form really got, not the width
        // that was asked for.
        EXPECT_EQ(static_cast<TControl*>(read->FindComponent(u"Top1"))->GetWidth(), read->GetClientWidth());
        EXPECT_EQ(static_cast<TControl*>(read->FindComponent(u"Beyond"))->GetWidth(), 5000)
            << "a child window is not limited to the screen";
    }
    // Form files keep the client size: the largest one there is, frame added, does not wrap round.
    std::unique_ptr<TComponent> holder = test::ReadFormText(
        u"object Wide: TForm\n  ClientWidth = 2147483647\n  ClientHeight = 2147483647\nend\n");
    auto* f = dynamic_cast<TForm*>(holder.get());
    ASSERT_NE(f, nullptr);
    EXPECT_NO_THROW({
        f->Show();
        Application->ProcessMessages();
    });
    EXPECT_EQ(f->GetWidth(), mx);
    EXPECT_EQ(f->GetHeight(), GetSystemMetrics(SM_CYMAXTRACK));
}

// A form class read from a form file.
class TNamesForm : public TForm {
    VELMORA_CLASS(TNamesForm, TForm)
public:
    // While TForm's constructor runs, virtual calls still see a TForm. Calling AfterConstruction
    // in this body lets them see TNamesForm, whose name in capitals is the one the resource finder
    // below answers to.
    explicit TNamesForm(TComponent* AOwner) : TForm(AOwner) { AfterConstruction(); }
};

TEST_F(FormsTest, FormFilesKeepTheClientSizeChildrenAndNonVisualComponents) {
    // The reader creates children from the class names in the file, so both classes have to be
    // registered before the form is read back.
    RegisterClasses({TWinControl::StaticClass(), TDataModule::StaticClass()});
    auto form = std::make_unique<TForm>(nullptr);
    form->SetName(u"Names");
    form->SetPosition(poDesigned);
    form->SetCaption(u"Names");
    form->SetClientWidth(320);
    form->SetClientHeight(180);
    auto* panel = new TWinControl(form.get());
    panel->SetName(u"Panel1");
    panel->SetBounds(8, 9, 100, 50);
    panel->SetParent(form.get());
    auto* module = new TDataModule(form.get());
    module->SetName(u"Data1");

    TBytesStream out;
    WriteComponent(&out, form.get());
    const String text = ObjectBinaryToText(out.GetBytes());
    EXPECT_NE(text.find(u"ClientWidth = 320"), String::npos) << StringToUtf8(text);
    // The line break and the two spaces limit the search to the form's own property: "ClientWidth
    // =" does not match, nor does the panel's width, which is indented further.
    EXPECT_EQ(text.find(u"\n  Width ="), String::npos) << StringToUtf8(text);
    EXPECT_NE(text.find(u"object Data1: TDataModule"), String::npos) << StringToUtf8(text);

    // Read into a new form through its form resource.
    SetComponentResourceFinder([&](const String& Name, TBytes& Data) {
        // Other resource names are answered with false, so only TNamesForm finds data here.
        if (Name != u"TNAMESFORM") return false;
        Data = out.GetBytes();
        return true;
    });
    auto read = std::make_unique<TNamesForm>(nullptr);
    EXPECT_EQ(read->GetCaption(), u"Names");
    EXPECT_EQ(read->GetClientWidth(), 320);
    EXPECT_EQ(read->GetClientHeight(), 180);
    // The data module is a component without a window, so it does not count as a control and is
    // looked up by name below.
    ASSERT_EQ(read->GetControlCount(), 1);
    EXPECT_EQ(read->GetControls(0)->GetName(), u"Panel1");
    EXPECT_EQ(read->GetControls(0)->GetBoundsRect(), Bounds(8, 9, 100, 50));
    EXPECT_NE(read->FindComponent(u"Data1"), nullptr);
    // The finder captures the local stream by reference, so it must be removed before the test
    // returns and the stream is destroyed.
    SetComponentResourceFinder(nullptr);
    // Forms and data modules are found by name for references across roots.
    EXPECT_EQ(FindGlobalComponent(u"Names"), form.get());

    // A form too small for any client area keeps none when read back.
    auto flat = std::make_unique<TForm>(nullptr);
    flat->SetPosition(poDesigned);
    // A height of 17 is too small to leave room for a client area under the caption and frame, so
    // the client height is 0. The value must come back as 0 after writing and reading.
    flat->SetBounds(10, 20, 320, 17);
    ASSERT_EQ(flat->GetClientHeight(), 0);
    TBytesStream flatOut;
    WriteComponent(&flatOut, flat.get());
    // A second stream is built from the bytes, so reading starts at the beginning and not at the
    // end where writing stopped.
    TBytesStream flatIn(flatOut.GetBytes());
    auto flatRead = std::make_unique<TForm>(nullptr);
    ReadComponent(&flatIn, flatRead.get());
    EXPECT_EQ(flatRead->GetClientHeight(), 0);
    EXPECT_EQ(flatRead->GetClientWidth(), flat->GetClientWidth());
}

TEST_F(FormsTest, EveryStandardControlIsReadFromAFormFileWithoutRegisteringIt) {
    // The control units register their classes themselves: a form file
    // naming them reads back with nothing registered by the program.
    const String text = u"object Host: TForm\n"
                        u"  object Name1: TEdit\n"
                        u"    Text = 'Ada'\n"
                        u"  end\n"
                        u"  object Phone: TMaskEdit\n"
                        u"    EditMask = '000-0000;1;_'\n"
                        u"    Text = '555-1234'\n"
                        u"  end\n"
                        u"  object Notes: TMemo\n"
                        u"    Lines.Strings = (\n"
                        u"      'first'\n"
                        u"      'second')\n"
                        u"  end\n"
                        u"  object Fields: TListBox\n"
                        u"    Items.Strings = (\n"
                        u"      'City'\n"
                        u"      'Name')\n"
                        u"  end\n"
                        u"  object Header: THeaderControl\n"
                        u"  end\n"
                        u"  object Status: TStatusBar\n"
                        u"  end\n"
                        u"  object Tools: TToolBar\n"
                        u"    object Bold: TToolButton\n"
                        u"    end\n"
                        u"  end\n"
                        u"  object Pages: TPageControl\n"
                        u"    object Page1: TTabSheet\n"
                        u"    end\n"
                        u"  end\n"
                        u"  object Splitter1: TSplitter\n"
                        u"  end\n"
                        u"end\n";
    auto form = std::make_unique<TForm>(nullptr);
    // The text is read into an existing form. The form becomes the owner of nested components as
    // well, so Bold and Page1 can be found on it directly.
    test::ReadFormText(text, form.get());
    struct Case {
        const Char* Name;
        const Char* Class;
    };
    const Case cases[] = {
        {u"Name1", u"TEdit"},     {u"Phone", u"TMaskEdit"},       {u"Notes", u"TMemo"},
        {u"Fields", u"TListBox"}, {u"Header", u"THeaderControl"}, {u"Status", u"TStatusBar"},
        {u"Tools", u"TToolBar"},  {u"Bold", u"TToolButton"},      {u"Pages", u"TPageControl"},
        {u"Page1", u"TTabSheet"}, {u"Splitter1", u"TSplitter"},
    };
    for (const Case& c : cases) {
        TComponent* found = form->FindComponent(c.Name);
        // These two checks stop the test on failure, because the static casts below rely on each
        // component being there and having the listed class.
        ASSERT_NE(found, nullptr) << StringToUtf8(c.Name);
        ASSERT_EQ(found->ClassName(), c.Class);
    }
    EXPECT_EQ(static_cast<TEdit*>(form->FindComponent(u"Name1"))->GetText(), u"Ada");
    auto* phone = static_cast<TMaskEdit*>(form->FindComponent(u"Phone"));
    // The 1 in the mask's second part means that literal characters are kept in the text, which is
    // why the dash shows up in GetText.
    EXPECT_EQ(phone->GetEditMask(), u"000-0000;1;_");
    EXPECT_EQ(phone->GetText(), u"555-1234");
    EXPECT_EQ(static_cast<TMemo*>(form->FindComponent(u"Notes"))->GetLines()->GetCommaText(),
              u"first,second");
    EXPECT_EQ(static_cast<TListBox*>(form->FindComponent(u"Fields"))->GetItems()->GetCommaText(),
              u"City,Name");
    // The button must be a child of the tool bar in which the text nests it, although the form
    // owns it.
    EXPECT_EQ(static_cast<TToolButton*>(form->FindComponent(u"Bold"))->GetParent(),
              form->FindComponent(u"Tools"));
    EXPECT_EQ(static_cast<TPageControl*>(form->FindComponent(u"Pages"))->GetPageCount(), 1);
}

TEST_F(FormsTest, FramesHoldControlsInTheFormsTabOrder) {
    TForm* form = ShowForm();
    auto* before = new TWinControl(form);
    before->SetTabStop(true);
    before->SetParent(form);
    auto* frame = new TFrame(form);
    frame->SetBounds(0, 50, 200, 100);
    frame->SetParent(form);
    auto* inside = new TWinControl(frame);
    inside->SetBounds(5, 5, 50, 20);
    inside->SetTabStop(true);
    inside->SetParent(frame);
    EXPECT_TRUE(frame->GetParentBackground());
    EXPECT_FALSE(frame->GetTabStop());
    before->SetFocus();
    // The search goes forward among tab stops. The frame is not a tab stop itself, so the focus
    // has to pass through it to the control inside.
    form->SelectNext(before, true, true);
    EXPECT_TRUE(inside->Focused());
    // A frame lists its owned non-visual components as its children.
    auto* module = new TDataModule(frame);
    std::vector<TComponent*> children;
    // With the frame passed as root, its child controls come first and then the components it owns
    // that have no parent.
    frame->GetChildren([&](TComponent* c) { children.push_back(c); }, frame);
    EXPECT_EQ(children, (std::vector<TComponent*>{inside, module}));
    delete form;
}

TEST_F(FormsTest, DataModulesFireCreateAndDestroy) {
    std::vector<std::string> log;
    auto* module = new TDataModule(nullptr);
    module->OnCreate = [&](TObject*) { log.push_back("create"); };
    module->OnDestroy = [&](TObject*) { log.push_back("destroy"); };
    // Handlers can be assigned only after the constructor has returned, so the test makes this
    // call itself once OnCreate is set.
    module->AfterConstruction();
    module->AfterConstruction(); // once only
    // The module enters a global list while it lives and must leave it on destruction, or the list
    // would keep a dangling pointer.
    EXPECT_EQ(DataModules().size(), 1u);
    delete module;
    EXPECT_EQ(log, (std::vector<std::string>{"create", "destroy"}));
    EXPECT_TRUE(DataModules().empty());
}

} // namespace
} // namespace velmora

namespace velmora::test {
namespace {

class FormFocusTest : public ControlsTest {};

TEST_F(FormFocusTest, FocusingNoControlIsRefusedAndChangesNothing) {
    std::unique_ptr<TForm> form(ShowForm());
    auto* edit = new TWinControl(form.get());
    edit->SetParent(form.get());
    edit->SetTabStop(true);
    edit->SetFocus();
    Pump();
    // The refusal has to come before any change of state, so the control focused earlier is still
    // the active one.
    EXPECT_THROW(form->SetFocusedControl(nullptr), EArgumentException);
    EXPECT_EQ(form->GetActiveControl(), edit);
}

TEST_F(FormsTest, DefaultMonitorNamesTheMonitorAFormPlacesItselfOn) {
    // Primary 1920 x 1080 at the origin, a second one to its right.
    SetMonitors({{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040)},
                 {Rect(1920, 0, 3200, 1024), Rect(1920, 0, 3200, 1024)}});
    std::unique_ptr<TForm> main(new TForm(nullptr));
    main->SetPosition(poDesigned);
    // The main form lies on the second monitor and the other, focused form on the first. The main
    // form and the active form therefore give different answers, 1920 and 0.
    main->SetBounds(2000, 100, 400, 300);
    main->Show();
    std::unique_ptr<TForm> other(new TForm(nullptr));
    other->SetPosition(poDesigned);
    other->SetBounds(100, 100, 400, 300);
    other->Show();
    other->SetFocus();
    Application->SetMainForm(main.get());
    TForm probe(nullptr);
    EXPECT_EQ(probe.GetDefaultMonitor(), dmActiveForm);
    // Without a window the bounds decide.
    probe.SetBounds(2100, 10, 100, 100);
    // The left edge of 2100 falls between 1920 and 3200, on the second monitor.
    EXPECT_EQ(probe.GetMonitor()->GetLeft(), 1920);
    struct Case {
        TDefaultMonitor Kind;
        Integer Left; // -1: none
    } cases[] = {{dmDesktop, -1}, {dmPrimary, 0}, {dmMainForm, 1920}, {dmActiveForm, 0}};
    for (const Case& c : cases) {
        probe.SetDefaultMonitor(c.Kind);
        TMonitor* m = probe.DefaultMonitorFor();
        // A null monitor is turned into -1, which is the left edge of neither monitor, so it can't
        // be mistaken for one. The probe itself lies on the second monitor, and the 0 for
        // dmActiveForm shows that its own bounds do not decide.
        EXPECT_EQ(m ? m->GetLeft() : -1, c.Left) << c.Kind;
    }
    // A main form that is not there names no monitor.
    Application->SetMainForm(nullptr);
    probe.SetDefaultMonitor(dmMainForm);
    EXPECT_EQ(probe.DefaultMonitorFor(), nullptr);
    // Restores the monitor setup, which is global and would otherwise carry over into later tests.
    SetMonitors({});
}

} // namespace
} // namespace velmora::test
