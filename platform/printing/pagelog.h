// What the printer printed, for tests and tools to read: each job's file,
// and each page begun, whether it ended, its size and what was drawn on it.
#pragma once

#include "platform/graphics/canvastrace.h"

#include <deque>

namespace velmora {

struct TPrintedPage {
    Integer Number = 0;
    TSize Size;           // the sheet, printer pixels
    Integer Resolution = 0;
    bool Ended = false;
    TCanvasTrace Drawn;   // the calls that drew on the page
};

struct TPrintedJob {
    String Title;
    String Printer;
    String FileName;      // where the file went (empty until it ended)
    bool Ended = false;
    bool Aborted = false;
    Integer Copies = 1;
};

class TPrinterPageLog {
public:
    std::deque<TPrintedJob> Jobs;
    std::deque<TPrintedPage> Pages; // of every job, in order
    void Clear() {
        Jobs.clear();
        Pages.clear();
    }
};

} // namespace velmora
