#include "ui/settings_history.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <string>
#include <utility>
#include <vector>

#include "history/history_settings.h"
#include "history/postgres_history.h"

namespace kub::ui {

namespace {

constexpr int kLongestRetentionDays = 36500;

}  // namespace

HistorySection::HistorySection(std::string programFolder, QWidget* parent)
    : SettingsSection(parent), folder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("Verlauf"));
    auto* grid = new QGridLayout(this);
    auto* intro = new QLabel(QStringLiteral("Jeder Empfang wird im Verlauf gespeichert und bleibt über \"kubmon verlauf\" "
                                            "und die Web-Ansicht durchsuchbar. Die Einstellungen stehen in "
                                            "\"Verlauf.toml\" im Programmordner und gelten ab dem nächsten Start."),
                             this);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Aufbewahren (Tage, 0 = für immer):"), this), 1, 0);
    retention_ = new QSpinBox(this);
    retention_->setObjectName(QStringLiteral("VerlaufTage"));
    retention_->setRange(0, kLongestRetentionDays);
    grid->addWidget(retention_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("PostgreSQL-Server (leer: Verlauf.sqlite):"), this), 2, 0);
    url_ = new QLineEdit(this);
    url_->setObjectName(QStringLiteral("VerlaufPostgresql"));
    url_->setPlaceholderText(QStringLiteral("postgresql://BENUTZER:PASSWORT@HOST:5432/DATENBANK"));
    url_->setMaxLength(1000);
    grid->addWidget(url_, 2, 1, 1, 2);
    save_ = new QPushButton(QStringLiteral("Verlauf.toml speichern"), this);
    save_->setObjectName(QStringLiteral("VerlaufSpeichern"));
    grid->addWidget(save_, 3, 1);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("VerlaufZustand"));
    state_->setWordWrap(true);
    state_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(state_, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    load();
}

void HistorySection::load() {
    std::vector<std::string> messages;
    const HistorySettings s = loadHistorySettings(folder_, messages);
    retention_->setValue(s.retentionDays);
    url_->setText(QString::fromStdString(s.postgresUrl));
    say(messages.empty() ? QString() : QString::fromStdString(messages.front()), !messages.empty());
}

bool HistorySection::save() {
    HistorySettings s;
    s.retentionDays = retention_->value();
    s.postgresUrl = url_->text().trimmed().toStdString();
    if (!s.postgresUrl.empty()) {
        if (const std::string problem = postgresUrlProblem(s.postgresUrl); !problem.empty()) {
            say(QString::fromStdString(problem) + QStringLiteral(" – nicht gespeichert."), true);
            return false;
        }
    }
    if (!saveHistorySettings(folder_, s)) {
        say(QStringLiteral("\"Verlauf.toml\" nicht schreibbar – nicht gespeichert."), true);
        return false;
    }
    say(QStringLiteral("Gespeichert; der Verlauf übernimmt es beim nächsten Start."), false);
    return true;
}

void HistorySection::say(const QString& text, bool fault) {
    QPalette p = state_->palette();
    p.setColor(QPalette::WindowText, fault ? Qt::red : palette().color(QPalette::WindowText));
    state_->setPalette(p);
    state_->setText(text);
}

}  // namespace kub::ui
