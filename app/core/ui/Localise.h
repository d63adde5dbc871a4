#pragma once
// Replaces numeric captions, tags and tooltips of a window by texts of the text table.
// A widget's tag is its dynamic property "tag"; a tab's tag is its tab data; a list
// view's column tags are the string-list property "columnTags".

class QWidget;

void LocaliseForm(QWidget* form, bool takeMainIcon);
