#pragma once
// Puts the result tabs into the main window: the page of a clicked group, and the group
// menu's "&Copy To Clipboard".

class WindowView;

void InstallResultsPage(WindowView& window);
