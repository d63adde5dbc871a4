#pragma once
// Puts table pages into the main window: a View menu item and a home tile each; while one
// shows, the toolbar's Copy and File > Print act on it; a page shown while logs go into the
// archive, or when the settings dialog closes, is read again.

#include <QList>
#include <QString>

class TablePage;
class WindowView;

struct TablePageEntry {
    int view; // the page's view code
    TablePage* page;
    const char* action; // the View menu item's object name
    QString menuText, title, subtitle;
};

void InstallTablePages(WindowView& window, const QList<TablePageEntry>& pages);
