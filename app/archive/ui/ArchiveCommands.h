#pragma once
// File > Add to Archive, Add All to Archive and the "Archive downloads" preference; the
// additions run off the UI thread with progress and Cancel in the status bar.

class WindowView;

void InstallArchiveCommands(WindowView& window);
