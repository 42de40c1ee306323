#include "ui/help/windows/program_icon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace brindle {

namespace {

const char kIconSvg[] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
  <defs>
    <linearGradient id="steel" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#3d8fd6"/>
      <stop offset="1" stop-color="#144c7d"/>
    </linearGradient>
  </defs>
  <path d="M32 3 L58 12 C58 38 47 53 32 61 C17 53 6 38 6 12 Z"
        fill="url(#steel)" stroke="#0e3658" stroke-width="2"/>
  <path d="M32 9 L52 16 C52 36 43 48 32 55 Z" fill="#ffffff" fill-opacity="0.16"/>
  <path d="M19 33 L28 42 L46 22" fill="none" stroke="#ffffff" stroke-width="6"
        stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

} // namespace

ProgramIcon::ProgramIcon(int size, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("programIcon"));
    setFixedSize(size, size);
}

void ProgramIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QSvgRenderer renderer(QByteArray::fromRawData(kIconSvg, sizeof kIconSvg - 1));
    renderer.render(&painter, rect());
}

} // namespace brindle
