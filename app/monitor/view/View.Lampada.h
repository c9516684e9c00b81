#pragma once

#include <QColor>
#include <QWidget>

// A filled circle whose colour tells the issuer's state at a glance.
class TShapeCirculo : public QWidget {
  Q_OBJECT
 public:
  explicit TShapeCirculo(QWidget* pai = nullptr);

  void SetCor(const QColor& cor);
  QColor Cor() const { return vCor; }

 protected:
  void paintEvent(QPaintEvent* evento) override;

 private:
  QColor vCor = Qt::gray;
};
