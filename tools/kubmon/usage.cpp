#include "usage.h"

#include "common/stderr_line.h"

#include <algorithm>
#include <cstring>

namespace kubmon {

const char* const kOverviewUsage =
    "Aufruf: kubmon BEFEHL [OPTIONEN]   (kubmon BEFEHL --help zeigt alle Optionen eines Befehls)\n"
    "\n"
    "  kubmon run [--folder ORDNER] [--input DATEI|-] [--rate HZ] [--channels 1|2] [--json]\n"
    "             [--takt SEKUNDEN] [--http ADRESSE:PORT [--http-key SCHLÜSSEL]] [--mqtt ADRESSE]\n"
    "             [--stille MINUTEN] [--erwarte NAME=MINUTEN]...\n"
    "        der Monitor ohne Fenster: Soundkarte (Mon.ini Zeile 1), Aufzeichnung oder Rohdaten\n"
    "        einer Pipe (SDR); Exportzeilen auf stdout, mit --json JSON Lines; Web-Ansicht, MQTT,\n"
    "        Meldung bei Funkstille\n"
    "  kubmon decode [--folder ORDNER] [--klassisch] [--ein-kern] [--json] DATEI\n"
    "  kubmon decode [--folder ORDNER] [--klassisch] [--json] - --rate HZ [--channels 1|2]\n"
    "        Aufzeichnung (oder Rohdaten S16LE von der Standardeingabe, z. B. von rtl_fm) so\n"
    "        schnell wie möglich dekodieren, Exportzeilen ausgeben\n"
    "  kubmon gen [--amplitude A] [--inverted] [--snr DB] [--noise RMS] [--seed N] AUSGABE.wav ELEMENT...\n"
    "        Testsignale (FMS, ZVEI, POCSAG) als WAV-Datei erzeugen\n"
    "  kubmon page --folder ORDNER\n"
    "        status.html des Programmordners schreiben\n"
    "  kubmon ftp [-v] [-d] [--timeout=SEKUNDEN] -s:SKRIPT HOST[:PORT]\n"
    "        FTP-Skript ausführen (Upload der Statusseite)\n"
    "  kubmon devices\n"
    "        Soundkarten mit ihrer Nummer für Mon.ini Zeile 1\n"
    "  kubmon regeln pruefen|erklaeren EINGABE|test ZIEL [--folder ORDNER]\n"
    "        Alarmregeln in \"Alarmierung.toml\" prüfen, erklären, ein Ziel testen\n"
    "  kubmon verlauf [--folder ORDNER] [--von DATUM] [--bis DATUM] [--ric RIC] [--kennung K] [--text WÖRTER] ...\n"
    "        gespeicherte Empfänge suchen (\"Verlauf.sqlite\"), neueste zuerst; --import liest Tagesprotokolle ein\n"
    "  kubmon --version | --help\n"
    "\n"
    "Mit --json gibt es je Empfang ein JSON-Objekt auf einer Zeile (JSON Lines), z. B.\n"
    "  kubmon decode --json aufnahme.wav | jq -c 'select(.protocol == \"pocsag\") | {ric, text}'\n";

const char* const kDecodeUsage =
    "Aufruf: kubmon decode [--folder ORDNER] [--klassisch] [--ein-kern] [--json] DATEI\n"
    "        kubmon decode [--folder ORDNER] [--json] --sdr DATEI --sdr-rate HZ --sdr-mitte HZ --kanal ...\n"
    "        kubmon decode [--folder ORDNER] [--klassisch] [--json] - --rate HZ [--channels 1|2]\n"
    "Dekodiert eine Aufzeichnung (WAV, FLAC, …) so schnell wie möglich; je Empfang eine\n"
    "Exportzeile auf stdout.\n"
    "  --folder    Programmordner: Decoder, Fahrzeuge, Empfänger, Tageslogs und Exporte\n"
    "              seiner \"Mon.ini\" wie im Fenster (ohne: alle Decoder, keine Dateien)\n"
    "  --klassisch klassische Dekodierung, ohne die vier Verbesserungen (Mon.ini Zeilen 31-34)\n"
    "  --ein-kern  nur ein Prozessorkern (sonst dekodiert ein zweiter den rechten Kanal\n"
    "              einer Datei; die Empfänge sind dieselben)\n"
    "  --json      je Empfang ein JSON-Objekt auf einer Zeile (JSON Lines), z. B. mit\n"
    "              | jq -c 'select(.protocol == \"fms\") | {kennung, status}'\n"
    "  -           Rohdaten (16 Bit, little endian) von der Standardeingabe, z. B. von rtl_fm\n"
    "  --rate      Abtastrate der Rohdaten in Hz (nur mit -)\n"
    "  --channels  1 (Vorgabe) oder 2 Kanäle der Rohdaten\n"
    "  --sdr DATEI|-  IQ-Daten eines SDR-Sticks (.cu8, .cs16, .cf32; - : cu8 von der\n"
    "              Standardeingabe, z. B. von rtl_sdr), dazu:\n"
    "    --sdr-rate HZ      Abtastrate, z. B. 1024k oder 2.4M\n"
    "    --sdr-mitte HZ     Mittenfrequenz des Sticks, z. B. 172.6M\n"
    "    --kanal NAME=FREQ[:fms,zvei,pocsag]   ein Kanal (mehrfach); ohne: SDR-Kanaele.txt\n"
    "                       im Programmordner\n"
    "    --ppm N|auto       Quarzfehler des Sticks ausgleichen (auto: selbst messen)\n"
    "    --sdr-format F     cu8, cs16 oder cf32 (Vorgabe: nach der Dateiendung)\n"
    "  --help, -h  diese Hilfe\n";

const char* const kRunUsage =
    "Aufruf: kubmon run [--folder ORDNER] [--input DATEI|-] [--rate HZ] [--channels 1|2] [--takt SEKUNDEN] [--json]\n"
    "                  [--http ADRESSE:PORT [--http-key SCHLÜSSEL]] [--mqtt ADRESSE]\n"
    "                  [--stille MINUTEN] [--erwarte NAME=MINUTEN]...\n"
    "                  [--sdr QUELLE --sdr-rate HZ --sdr-mitte HZ --kanal NAME=FREQ[:fms,zvei,pocsag]...]\n"
    "Der Monitor ohne Fenster auf einem Programmordner, eingestellt durch dessen \"Mon.ini\".\n"
    "  --folder    Programmordner (Vorgabe: wie das Fenster, siehe docs/handbuch.md)\n"
    "  --input     Aufzeichnung statt Soundkarte, in Echtzeit abgespielt; endet danach\n"
    "              \"-\": Rohdaten (16 Bit, little endian) von der Standardeingabe, z. B. von rtl_fm\n"
    "  --rate      Abtastrate der Rohdaten in Hz (nur mit --input -)\n"
    "  --channels  1 (Vorgabe, links dekodiert) oder 2 Kanäle der Rohdaten\n"
    "  --takt      Abstand der Durchgänge für Alarmlisten, Statusseite und Upload (Vorgabe 60)\n"
    "  --json      je Empfang ein JSON-Objekt auf einer Zeile statt der Exportzeile (JSON Lines),\n"
    "              z. B. | jq -c 'select(.protocol == \"pocsag\") | {ric, name, text}'\n"
    "  --http      Web-Ansicht (Statustafel und Listen live im Browser) auf ADRESSE:PORT,\n"
    "              z. B. 127.0.0.1:8080 oder [::1]:8080; andere Adressen als dieser Rechner\n"
    "              nur mit --http-key (8 bis 128 Zeichen: A-Z a-z 0-9 - . _ ~)\n"
    "  --mqtt      mqtt://[Benutzer:Passwort@]Server[:Port]/Präfix (oder mqtts://) statt \"MQTT.ini\"\n"
    "  --stille MINUTEN       melden, wenn ein Kanal so lange nichts dekodiert hat\n"
    "  --erwarte NAME=MINUTEN melden, wenn RIC, Kennung oder ZVEI-Folge NAME so lange fehlt (mehrfach)\n"
    "  --verlauf   postgresql://BENUTZER[:PASSWORT]@HOST[:PORT]/DATENBANK: Verlauf dort statt in\n"
    "              \"Verlauf.sqlite\" (oder \"postgresql\" in \"Verlauf.toml\")\n"
    "  --sdr QUELLE  SDR-Stick statt Soundkarte, jeder --kanal für sich dekodiert:\n"
    "              - (cu8 von der Standardeingabe), DATEI (.cu8, .cs16, .cf32),\n"
    "              cmd:BEFEHL (z. B. cmd:rtl_sdr -f 172600000 -s 1024000 -; endet er oder\n"
    "              liefert 5 s nichts, wird er neu gestartet) oder soapy:ARGUMENTE (SoapySDR);\n"
    "              --sdr-rate, --sdr-mitte, --kanal, --ppm, --sdr-format wie bei kubmon decode\n"
    "  --help, -h  diese Hilfe\n";

const char* const kVerlaufUsage =
    "Aufruf: kubmon verlauf [--folder ORDNER] [--von DATUM] [--bis DATUM] [--protokoll P] [--ric RIC]\n"
    "                      [--kennung K] [--code C] [--text WÖRTER] [--kanal links|rechts] [--standort S]\n"
    "                      [--json|--csv] [--limit N] [--verlauf postgresql://…]\n"
    "        kubmon verlauf --import [--folder ORDNER]\n"
    "        kubmon verlauf --statuszeiten [--kennung K] [--von DATUM] [--bis DATUM] [--json|--csv]\n"
    "Sucht im Verlauf des Programmordners (\"Verlauf.sqlite\", oder der PostgreSQL-Datenbank aus\n"
    "\"Verlauf.toml\"); je Empfang eine Zeile wie im Tagesprotokoll, neueste zuerst.\n"
    "  --von, --bis  Datum \"08.12.2026\", \"08.12.2026 14:30\" oder \"2026-12-08\", \"2026-12-08T14:30\";\n"
    "                --bis schließt den genannten Tag (die Minute) ein\n"
    "  --protokoll   fms, zvei, pocsag, tonruf oder einsatz\n"
    "  --kennung     FMS-Kennung, * für beliebige Zeichen (z. B. 6234*)\n"
    "  --text        jedes Wort muss im Text vorkommen (Wortanfang genügt)\n"
    "  --json        je Empfang ein JSON-Objekt auf einer Zeile; --csv: CSV mit Kopfzeile\n"
    "  --limit       höchstens N Empfänge (Vorgabe 100)\n"
    "  --import      die Tagesprotokolle in \"Logbuch\" einlesen (zweimal schadet nicht)\n"
    "  --help, -h    diese Hilfe\n";

const char* const kPageUsage =
    "Aufruf: kubmon page --folder ORDNER\n"
    "Schreibt \"status.html\" des Programmordners aus Fahrzeugtabelle, Einstellungen und den\n"
    "heutigen ZVEI- und POCSAG-Logs, wie der Knopf im Fenster.\n"
    "  --help, -h  diese Hilfe\n";

const char* const kFtpUsage =
    "Aufruf: kubmon ftp [-v] [-d] [--timeout=SEKUNDEN] -s:SKRIPT HOST[:PORT]\n"
    "Führt ein FTP-Skript aus (Anmeldename, Passwort, dann bin, cd, dir, put, disconnect, quit),\n"
    "wie der Upload der Statusseite es tut. Jeder Fehler endet mit Status 1 und einer Zeile.\n"
    "  -v          ruhig: keine Fortschrittszeilen\n"
    "  -d          Protokoll der Verbindung auf stderr\n"
    "  --timeout=  Zeitgrenze je Netzwerkschritt in Sekunden (Vorgabe 20)\n"
    "  -s:SKRIPT   die Skriptdatei\n"
    "  --help, -h  diese Hilfe\n";

const char* const kDevicesUsage =
    "Aufruf: kubmon devices\n"
    "Listet die Soundkarten (Aufnahmegeräte) mit der Nummer, die Zeile 1 der \"Mon.ini\" wählt.\n"
    "  --help, -h  diese Hilfe\n";

const char* const kRulesUsage =
    "Aufruf: kubmon regeln pruefen [--folder ORDNER]\n"
    "        kubmon regeln erklaeren [--folder ORDNER] EINGABE\n"
    "        kubmon regeln test ZIEL [--folder ORDNER]\n"
    "Die Alarmregeln ([[regel]]) und Ziele ([ziel.NAME]) in \"Alarmierung.toml\" des Programmordners.\n"
    "  pruefen     prüft die Datei: Fehler mit Zeile und Spalte (Status 2), sonst eine Zeile (Status 0)\n"
    "  erklaeren   je Empfang der EINGABE (Aufzeichnung wie bei decode, oder JSON Lines von\n"
    "              --json): welche Regeln ihn wohin senden und bei jeder anderen Regel die erste\n"
    "              Bedingung, die nicht zutrifft; sendet nichts\n"
    "  test ZIEL   sendet einen Testempfang mit \"test\": true an das Ziel und wartet auf die Zustellung\n"
    "  --folder    Programmordner (Vorgabe: wie das Fenster)\n"
    "  --help, -h  diese Hilfe\n";

bool wantsHelp(const Args& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int printHelp(const char* usage) {
    std::fputs(usage, stdout);
    return 0;
}

int answerWithoutCommand(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kOverviewUsage, stderr);
        return 2;
    }
    // Asked-for help is the answer (stdout, status 0); help after a mistake goes with the error.
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return printHelp(kOverviewUsage);
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("kubmon %s\n", KUB_VERSION);
        return 0;
    }
    return -1;
}

int refuse(const char* command, const std::string& reason, const char* usage) {
    kub::writeStderrLine(std::string("kubmon ") + command, reason);
    std::fputs(usage, stderr);
    return 2;
}

}  // namespace kubmon
