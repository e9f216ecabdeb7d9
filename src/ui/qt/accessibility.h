#pragma once
// What a screen reader reads of the windows' controls. Qt builds the accessible tree from the
// widgets; these helpers give each control the name a person would use for it, and make the
// status bar's parts readable as "name: current text". UI thread only.
#include <QComboBox>
#include <QLabel>
#include <QString>

namespace lumaro::ui::qt {

// Names `control` after the label that stands before it ("服务器地址：" names it "服务器地址") and
// makes the label its buddy, so assistive tools also see the label-for relation.
void nameAfterLabel(QLabel* label, QWidget* control);

// Marks a combo box whose text is only picked from its list: a screen reader reads its
// label's name (nameAfterLabel) as its name and the picked item as its value. Call right after
// creating it, before items are added: adding one asks for its interface, which is then kept.
void markListComboBox(QComboBox* box);

// Marks `part` as one part of a status bar: a screen reader reads `name` as its name and the
// part's current text as its value and description.
void markStatusPart(QLabel* part, const QString& name);

// Tells assistive tools that the text of a status part changed; call after setText.
void announceStatusPartText(QLabel* part);

}  // namespace lumaro::ui::qt
