#include "panel/CSLQ90View.h"

#include "app/CSLQ90Doc.h"

// Placeholder form until the control panel is built.
CSLQ90View::CSLQ90View(CSLQ90Doc* doc, QWidget* parent) : QWidget(parent), m_pDoc(doc) {}

CSLQ90View::~CSLQ90View() = default;

void CSLQ90View::InitializePanel() { UpdatePanel(); }

void CSLQ90View::UpdatePanel() {}
