// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Gives the running application its title "Quillbridge" (the caption of every message box) and
// its icon. Called once at start-up, before the main window is created.
void SetUpApplication();
