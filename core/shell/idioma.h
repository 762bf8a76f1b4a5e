#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// Turns a Portuguese source text into the display language when it is shown.
// The Portuguese text is its own key; a text that a table lacks shows in
// Portuguese. Placeholders in braces survive the lookup and are filled
// afterwards.
class Idioma {
public:
  // The process-wide lookup; it also becomes the display language of the
  // layers below the shell (formats, sync texts).
  static Idioma &instance();
  Idioma();

  // Keeps the preference "idioma" and applies it.
  void iniciar(std::function<QString()> lerPreferencia,
               std::function<void(const QString &)> gravarPreferencia);
  template <typename Store> void iniciar(Store &store) {
    iniciar([&store] { return store.idioma(); },
            [&store](const QString &c) { (void)store.setIdioma(c); });
  }

  QString texto(const QString &fonte) const;
  QString t(const QString &fonte) const { return texto(fonte); }

  // A code the tables hold, "pt", or empty to follow the device.
  void aplicar(const QString &codigo);
  // Stores the person's choice and applies it.
  void trocar(const QString &codigo);
  // With no stored choice, follows the device again; answers whether the
  // language changed.
  bool revisar();

  QString codigo() const { return _codigo; }
  QLocale locale() const;
  QList<QLocale> locaisSuportados() const;

  // Preferred languages of the device, then its current locale. Tests inject
  // their own.
  std::function<QStringList()> idiomasDoAparelho;

  // The choices offered to the person (code, name); the empty code follows
  // the device.
  static const QList<std::pair<QString, QString>> &opcoes();
  // The choice the settings page shows for a stored code.
  static QString escolhaExibida(const QString &codigoGuardado);
  static bool temTabela(const QString &codigo);

private:
  QString _codigo = QStringLiteral("pt");
  std::function<QString()> _lerPreferencia;
  std::function<void(const QString &)> _gravarPreferencia;
};

// Short form of Idioma::instance().texto.
QString t(const QString &fonte);

// The trimmed title, or the translation of "Nova conversa" when it is empty
// or untouched. Titles given by people or models are never translated.
QString tituloDaConversa(const QString &titulo);

// Translation tables: language code → source text → translation.
const QHash<QString, QHash<QString, QString>> &tabelasDeTraducao();
