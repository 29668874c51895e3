#pragma once
// Why a job did not print, where the printer said so (asked for its status) or, having answered before
// the job, stopped answering during it; or what answered at its address is no printer.

namespace kavro {

enum class PrintFault { paperOut, coverOpen, offline, error, stoppedAnswering, notAPrinter };

}  // namespace kavro
