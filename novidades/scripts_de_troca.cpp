/*
 * Builds, in memory, the text of the batch files and of the launcher that put a new version in
 * place once the program is closed. The caller fills one CaminhosDaTroca, asks caminhoRecusado
 * about it first, and only then builds a script. That order matters: the quoting helpers deal with
 * percent signs and single quotes, and rely on paths free of double quotes and line breaks.
 * Nothing here touches the disk or starts a process.
 */
#include "novidades/scripts_de_troca.h"

#include <QStringList>

namespace scripts_de_troca {

bool caminhoAceito(const QString &caminho) {
  if (caminho.isEmpty()) return false;
  for (const QChar c : caminho)
    if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  return true;
}

QString caminhoRecusado(const CaminhosDaTroca &c) {
  for (const QString *p : {&c.programa, &c.pastaDoPrograma, &c.pacote, &c.log, &c.vbs, &c.bat})
    if (!caminhoAceito(*p)) return *p;
  // The two archive folders stay empty when the package is an installer, so they are checked only
  // when filled.
  for (const QString *p : {&c.novaPasta, &c.anterior})
    if (!p->isEmpty() && !caminhoAceito(*p)) return *p;
  return {};
}

QString noLote(const QString &caminho) {
  // In a batch file a lone % opens a variable, so C:\50%\a has to be written C:\50%%\a to reach
  // the command unchanged.
  QString r = caminho;
  return r.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QString noPowerShellDoLote(const QString &caminho) {
  QString r;
  r.reserve(caminho.size() + 4);
  // Quotes are doubled before the percent signs; C:\d'a 5% becomes C:\d''a 5%%, which cmd turns
  // into C:\d''a 5% and PowerShell into the real path.
  for (const QChar c : caminho) {
    r.append(c);
    if (c == QLatin1Char('\'') || (c.unicode() >= 0x2018 && c.unicode() <= 0x201b)) r.append(c);
  }
  return noLote(r);
}

namespace {

QByteArray linhas(const QStringList &l) { return (l.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(); }

QString q(const QString &caminho) { return QLatin1Char('"') + noLote(caminho) + QLatin1Char('"'); }

// Starts with a space because it is glued to a closing quote. /R:4 /W:2 limits a locked file to
// four retries two seconds apart; robocopy's own defaults would keep the script waiting
// practically forever.
const QString kCopia = QStringLiteral(" /E /R:4 /W:2 /NFL /NDL /NJH /NJS /NP >nul");

} // namespace

QByteArray scriptInstalador(const CaminhosDaTroca &c) {
  // RESULTADO is saved right after the installer ends, since later commands change ERRORLEVEL. The
  // package is deleted only on exit code 0, but the program is reopened either way. The empty ""
  // after start is the window title; without it the quoted path would be taken as one. The last
  // line leaves the batch context before deleting the file, so cmd does not look for a next line
  // in it.
  return linhas({
      QStringLiteral("@echo off"),
      QStringLiteral("chcp 65001 >nul"),
      QStringLiteral("setlocal"),
      QStringLiteral("> ") + q(c.log) + QStringLiteral(" echo inicio=%date% %time%"),
      QStringLiteral("start \"\" /wait ") + q(c.pacote) +
          QStringLiteral(" /SP- /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS /FORCECLOSEAPPLICATIONS"),
      QStringLiteral("set \"RESULTADO=%ERRORLEVEL%\""),
      QStringLiteral(">> ") + q(c.log) + QStringLiteral(" echo saida=%RESULTADO%"),
      QStringLiteral("if \"%RESULTADO%\"==\"0\" del /F /Q ") + q(c.pacote) + QStringLiteral(" >nul 2>&1"),
      QStringLiteral("start \"\" ") + q(c.programa),
      QStringLiteral("del /F /Q ") + q(c.vbs) + QStringLiteral(" >nul 2>&1"),
      QStringLiteral("(goto) 2>nul & del \"%~f0\""),
  });
}

QByteArray scriptTroca(const CaminhosDaTroca &c) {
  const QString pid = QString::number(c.pid);
  // The loop probes the pid up to 60 times, about a second apart, and gives up when the counter
  // reaches 61. "if errorlevel N" means N or more, and robocopy reports failure from 8 up, so
  // codes 1 to 7 still count as a good copy. The backup must be complete before the first new file
  // lands, because :voltar mirrors it back and removes files the new version added. If that mirror
  // fails, the backup folder is kept.
  return linhas({
      QStringLiteral("@echo off"),
      QStringLiteral("chcp 65001 >nul"),
      QStringLiteral("title Atualizando Zade Vexora IA"),
      QStringLiteral("rem Espera o programa fechar. Trocar DLL de processo vivo da erro de acesso."),
      QStringLiteral("set TENTATIVAS=0"),
      QStringLiteral(":esperar"),
      QStringLiteral("set /a TENTATIVAS+=1"),
      QStringLiteral("rem Programa ainda aberto depois de um minuto: nada e trocado."),
      QStringLiteral("if %TENTATIVAS% GTR 60 goto fim"),
      QStringLiteral("tasklist /FI \"PID eq ") + pid + QStringLiteral("\" /NH | find \"") + pid +
          QStringLiteral("\" >nul"),
      QStringLiteral("if errorlevel 1 goto trocar"),
      QStringLiteral("ping -n 2 127.0.0.1 >nul"),
      QStringLiteral("goto esperar"),
      QString(),
      QStringLiteral(":trocar"),
      QStringLiteral("powershell -NoProfile -ExecutionPolicy Bypass -Command \"Expand-Archive -LiteralPath '") +
          noPowerShellDoLote(c.pacote) + QStringLiteral("' -DestinationPath '") + noPowerShellDoLote(c.novaPasta) +
          QStringLiteral("' -Force\""),
      QStringLiteral("if errorlevel 1 goto fim"),
      QStringLiteral("rem Uma copia da pasta atual traz tudo de volta se a troca falhar no meio."),
      QStringLiteral("rmdir /S /Q ") + q(c.anterior) + QStringLiteral(" >nul 2>&1"),
      QStringLiteral("robocopy ") + q(c.pastaDoPrograma) + QLatin1Char(' ') + q(c.anterior) + kCopia,
      QStringLiteral("if errorlevel 8 goto fim"),
      QStringLiteral("rem /E copia por cima sem apagar o que ja estava: o desinstalador do Inno Setup"),
      QStringLiteral("rem mora nesta mesma pasta e um /MIR levaria ele embora."),
      QStringLiteral("robocopy ") + q(c.novaPasta) + QLatin1Char(' ') + q(c.pastaDoPrograma) + kCopia,
      QStringLiteral("if errorlevel 8 goto voltar"),
      QStringLiteral("rmdir /S /Q ") + q(c.novaPasta) + QStringLiteral(" >nul 2>&1"),
      QStringLiteral("rmdir /S /Q ") + q(c.anterior) + QStringLiteral(" >nul 2>&1"),
      QStringLiteral("del /F /Q ") + q(c.pacote) + QStringLiteral(" >nul 2>&1"),
      QStringLiteral("start \"\" ") + q(c.programa),
      QStringLiteral("goto fim"),
      QString(),
      QStringLiteral(":voltar"),
      QStringLiteral("rem A copia parou no meio: a pasta volta a ser exatamente a de antes."),
      QStringLiteral("robocopy ") + q(c.anterior) + QLatin1Char(' ') + q(c.pastaDoPrograma) +
          QStringLiteral(" /MIR /R:4 /W:2 /NFL /NDL /NJH /NJS /NP >nul"),
      QStringLiteral("if errorlevel 8 goto reabrir"),
      QStringLiteral("rmdir /S /Q ") + q(c.anterior) + QStringLiteral(" >nul 2>&1"),
      QStringLiteral(":reabrir"),
      QStringLiteral("rmdir /S /Q ") + q(c.novaPasta) + QStringLiteral(" >nul 2>&1"),
      QStringLiteral("start \"\" ") + q(c.programa),
      QString(),
      QStringLiteral(":fim"),
      QStringLiteral("rem O lancador escondido tambem nao pode ficar para tras."),
      QStringLiteral("del /F /Q ") + q(c.vbs) + QStringLiteral(" >nul 2>&1"),
      QStringLiteral("rem O script se apaga sozinho: nao pode ficar lixo na pasta de dados."),
      QStringLiteral("(goto) 2>nul & del \"%~f0\""),
  });
}

QByteArray lancador(const QString &bat) {
  // VBScript reads a doubled quote inside a string as one quote, so Run receives the path within
  // quotes and spaces do not split it. 0 hides the window and False returns without waiting.
  const QString linha = QStringLiteral("CreateObject(\"WScript.Shell\").Run \"\"\"") + bat +
                        QStringLiteral("\"\"\", 0, False\r\n");
  QByteArray r("\xff\xfe", 2);
  // Low byte first, to match the mark above: U+00E3 is written as E3 00.
  for (const QChar c : linha) {
    const char16_t u = c.unicode();
    r.append(char(u & 0xff));
    r.append(char(u >> 8));
  }
  return r;
}

} // namespace scripts_de_troca
