// Unit start-up and shut-down. A unit that must do work when the program
// starts (register classes, create a global object) declares its
// initialization and finalization once, in its .cpp:
//
//     VELMORA_INITIALIZATION(kxintl, 1050) {
//         RegisterClasses({TkxIntl::StaticClass()});
//     }
//     VELMORA_FINALIZATION(kxintl) {
//         ...
//     }
//
// Declaring only records the unit; nothing runs until the program (or a
// test) calls RunUnitInitialization(), which runs the units in ascending
// order of their order keys (the order of a package's units; ties by unit
// name). RunUnitFinalization() runs the finalizations of the initialized
// units in the reverse order. A unit with only a finalization still declares
// its initialization, empty, to give its order.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

using TUnitProc = void (*)();

// Records a unit's initialization (with its order) or finalization; used by
// the macros, at static-initialisation time.
struct TUnitRegistrar {
    TUnitRegistrar(const char* UnitName, Integer Order, TUnitProc Initialization);
    TUnitRegistrar(const char* UnitName, TUnitProc Finalization);
};

// Runs the initialization of every declared unit not yet initialized. When
// one raises, the units before it stay initialized (their finalizations will
// run) and the exception passes on. A finalization declared for a unit with
// no initialization raises EInvalidOperation here.
void RunUnitInitialization();
// Runs the finalizations of the initialized units in reverse order, each
// once; the first exception is raised after all have run.
void RunUnitFinalization();
// Whether the named unit has been initialized.
bool IsUnitInitialized(const char* UnitName);

#define VELMORA_INITIALIZATION(Unit, Order)                                                            \
    static void VelmoraUnitInit_##Unit();                                                              \
    static const ::velmora::TUnitRegistrar VelmoraUnitInitReg_##Unit(#Unit, Order,                    \
                                                                     &VelmoraUnitInit_##Unit);         \
    static void VelmoraUnitInit_##Unit()

#define VELMORA_FINALIZATION(Unit)                                                                     \
    static void VelmoraUnitFin_##Unit();                                                               \
    static const ::velmora::TUnitRegistrar VelmoraUnitFinReg_##Unit(#Unit, &VelmoraUnitFin_##Unit);    \
    static void VelmoraUnitFin_##Unit()

} // namespace velmora
