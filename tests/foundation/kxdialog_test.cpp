/*
 * Checks the base class of the dialog components: its abstract operations, creation through a
 * class reference, the style colours refreshed on construction and its class group. TTestDialog
 * supplies the two overrides with plain fields for answers. The colour data is static in TkxIntl,
 * so constructing any dialog can change what later ones find.
 */
#include "foundation/kxdialog.h"

#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/controls/control.h"
#include "platform/data/clientdataset.h"
#include "platform/graphics/color.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

class TTestDialog : public TkxCustomDialog {
    VELMORA_CLASS(TTestDialog, TkxCustomDialog)
public:
    using TkxCustomDialog::TkxCustomDialog;
    Boolean Execute() override { return Answer; }
    TDataSet* GetPrimaryDataSet() override { return DataSet; }
    Boolean Answer = true;
    TDataSet* DataSet = nullptr;
};

class KxDialogTest : public VelmoraTest {};

TEST_F(KxDialogTest, TheBaseOperationsAreAbstract) {
    TkxCustomDialog dialog(nullptr);
    try {
        dialog.Execute();
        FAIL() << "no exception";
    } catch (const EAbstractError& e) {
        EXPECT_EQ(e.Message(), SAbstractError);
    }
    EXPECT_THROW(dialog.GetPrimaryDataSet(), EAbstractError);

    TClientDataSet ds(nullptr);
    TTestDialog derived(nullptr);
    derived.DataSet = &ds;
    EXPECT_TRUE(derived.Execute());
    EXPECT_EQ(derived.GetPrimaryDataSet(), &ds);
    // Calling through the base type shows that Execute is dispatched virtually.
    TkxCustomDialog& base = derived;
    derived.Answer = false;
    EXPECT_FALSE(base.Execute());
}

TEST_F(KxDialogTest, MadeByClassWithItsOwner) {
    TComponent owner(nullptr);
    TComponentClass cls(TTestDialog::StaticClass());
    // Only the class reference is known here, so the object made must come from the derived
    // constructor.
    TComponent* made = cls.Create(&owner);
    EXPECT_EQ(made->GetOwner(), &owner);
    EXPECT_TRUE(made->InheritsFrom(TkxCustomDialog::StaticClass()));
}

TEST_F(KxDialogTest, CreatingRefreshesTheStyleColoursOnlyForANewStyle) {
    // The colour test needs this static to be null at the start; otherwise the first dialog would
    // not prove that it triggers the refresh.
    EXPECT_EQ(TkxIntl::LastActiveStyle, nullptr);
    TTestDialog first(nullptr);
    EXPECT_EQ(TkxIntl::LastActiveStyle, TStyleManager::ActiveStyle());
    const TColor face = TkxIntl::AllIconColor[255];

    const Integer index = COLOR_BTNFACE;
    const COLORREF colour = RGB(1, 2, 3);
    // Changing the button face colour would show in the table if the second dialog rebuilt it, so
    // an equal entry 255 proves that the rebuild was skipped.
    SetSysColors(1, &index, &colour);
    TTestDialog second(nullptr);
    EXPECT_EQ(TkxIntl::AllIconColor[255], face); // same style: nothing rebuilt

    TStyleManager::SetStyle(u"Velmora Slate");
    TTestDialog third(nullptr);
    EXPECT_EQ(TkxIntl::LastActiveStyle, TStyleManager::ActiveStyle());
    EXPECT_NE(TkxIntl::AllIconColor[255], face);
}

TEST_F(KxDialogTest, DialogClassesAreGroupedWithTheVisualControls) {
    EXPECT_EQ(ClassGroupOf(TkxCustomDialog::StaticClass()), ClassGroupOf(TControl::StaticClass()));
    EXPECT_EQ(ClassGroupOf(TTestDialog::StaticClass()), ClassGroupOf(TControl::StaticClass()));
}

} // namespace
} // namespace velmora
