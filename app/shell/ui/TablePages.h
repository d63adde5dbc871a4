#pragma once
// The table pages of the main window: Tools, Planner and Exposure.

class WindowView;

void InstallExposurePages(WindowView& window);
