// A one-line label whose text, when longer than the label, is cut at the end with "…"; the
// whole text is its tooltip.
#pragma once

#include <QLabel>
#include <QString>

class ElidingLabel : public QLabel {
  public:
    explicit ElidingLabel(QWidget* parent);

    // The whole text, as given.
    QString FullText() const { return full_; }
    void SetFullText(const QString& text);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Elide();

    QString full_;
};
