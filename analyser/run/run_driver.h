#pragma once
// One run of Quarnel from start-up to shutdown; never returns.
[[noreturn]] void RunQuarnel();
