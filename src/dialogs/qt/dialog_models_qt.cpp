// Qt model chooser shared by the object and page dialogs: the category and model lists,
// "<" and ">" with their wrap-round, and the preview showing the selected model.
#include "dialogs/dialog_models.h"
#include "dialogs/qt/dialog_qt.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

// Keeps two combo boxes, two step buttons and a preview in line with a dialog_models record that
// the caller owns. A user action changes the record first and then calls show_selection, which
// refills the model list and sets both boxes and the viewer from the record. The constructor fills
// in the categories but selects nothing, so the owner has to call show_selection once before the
// dialog is shown.
dialog_model_picker::dialog_model_picker(QWidget *parent, QFormLayout *form, dialog_models *models) : m(models)
{
    category = new QComboBox(parent);
    category->setObjectName(QStringLiteral("category"));
    model = new QComboBox(parent);
    model->setObjectName(QStringLiteral("model"));
    viewer = new model_viewer_widget(parent);
    viewer->setObjectName(QStringLiteral("viewer"));
    viewer->setFixedSize(260, 180);
    previous = new QPushButton(QStringLiteral("<"), parent);
    previous->setObjectName(QStringLiteral("previous"));
    next = new QPushButton(QStringLiteral(">"), parent);
    next->setObjectName(QStringLiteral("next"));
    for (QPushButton *b : {previous, next}) {
        // Otherwise Enter in one of the dialog's fields could press this button instead of OK.
        b->setAutoDefault(false);
        b->setFixedWidth(40);
    }
    form->addRow(QStringLiteral("Category:"), category);
    form->addRow(QStringLiteral("Model:"), model);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(previous);
    row->addWidget(dialog_viewer_frame(viewer, parent));
    row->addWidget(next);
    row->addStretch(1);
    form->addRow(row);

    for (int i = 0; i < object_catagory_total; i++)
        category->addItem(QString::fromUtf8(object_catagory[i]));
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // show_selection can set both boxes without running these handlers again.
    QObject::connect(category, QOverload<int>::of(&QComboBox::activated), parent, [this](int index) {
        dialog_models_list_category(m, index);
        show_selection();
    });
    QObject::connect(model, QOverload<int>::of(&QComboBox::activated), parent, [this](int index) {
        m->selected = index;
        show_selection();
    });
    QObject::connect(previous, &QPushButton::clicked, parent, [this]() {
        dialog_models_step(m, -1);
        show_selection();
    });
    QObject::connect(next, &QPushButton::clicked, parent, [this]() {
        dialog_models_step(m, 1);
        show_selection();
    });
}

// Row k of the box is entry k of the record's list, which is why the row index can be stored as
// m->selected unchanged.
void dialog_model_picker::fill_models()
{
    model->clear();
    for (int k = 0; k < m->list_total; k++)
        model->addItem(QString::fromUtf8(dialog_models_entry_name(m, k)));
}

// The list is refilled before the index is set, because clearing the box also drops its current
// row.
void dialog_model_picker::show_selection()
{
    fill_models();
    category->setCurrentIndex(m->category);
    model->setCurrentIndex(m->selected);
    viewer->set_model(dialog_models_model_id(m));
}
