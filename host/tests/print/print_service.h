// A private CUPS scheduler for the printing tests: `cupsd -f` with its own
// configuration folder and socket, CUPS_SERVER pointing at it, and PPD queues
// that write what they print to files in its folder. Everything it starts is
// stopped, and its folder removed, when it goes.
//
// PPD queues on `file:` devices need no D-Bus, Avahi or IPP printer program,
// and still take every job option the pages use (media and media-col with
// source and type, sides, colour mode, quality, resolution, copies, page
// ranges) as real job attributes.
#pragma once

#include <cups/cups.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace lumevo::testing {

// The printers the tests use. Names mix upper and lower case so that the
// sort by lower-case name shows.
inline constexpr const char* kColourPrinter = "Zeta-Colour";  // the default
inline constexpr const char* kMonoPrinter = "alpha-mono";
inline constexpr const char* kTonerLowPrinter = "Beta-Toner";
inline constexpr const char* kJammedPrinter = "jammed";
inline constexpr const char* kPausedPrinter = "Paused";

namespace ppd {

// `filter`: the program that hands the document to the queue's file.
inline std::string header(std::string_view model, bool colour, const std::string& filter,
                          std::string_view takes = "application/pdf") {
  std::string text =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
      "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"LUMEVO.PPD\"\n"
      "*Manufacturer: \"Lumevo Test\"\n";
  for (const char* key : {"*Product: \"(", "*ModelName: \"", "*ShortNickName: \"", "*NickName: \""})
    text += std::string(key) + std::string(model) + (key[1] == 'P' ? ")\"\n" : "\"\n");
  text += "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n";
  text += colour ? "*ColorDevice: True\n*DefaultColorSpace: RGB\n"
                 : "*ColorDevice: False\n*DefaultColorSpace: Gray\n";
  text += "*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n";
  // The PDF goes to the file as it came, so a test reads back what was sent.
  text +=
      "*cupsFilter2: \"" + std::string(takes) + " application/vnd.cups-pdf 0 " + filter + "\"\n";
  return text;
}

struct Size {
  std::string_view name, label;
  int width, height;  // points
};

inline std::string sizes(const std::vector<Size>& list) {
  std::string text;
  for (const char* option : {"PageSize", "PageRegion"}) {
    text += std::string("*OpenUI *") + option +
            "/Media Size: PickOne\n*OrderDependency: 10 AnySetup *" + option + "\n*Default" +
            option + ": " + std::string(list.front().name) + "\n";
    for (const auto& s : list) {
      text += std::string("*") + option + " " + std::string(s.name) + "/" + std::string(s.label) +
              ": \"<</PageSize[" + std::to_string(s.width) + " " + std::to_string(s.height) +
              "]>>setpagedevice\"\n";
    }
    text += std::string("*CloseUI: *") + option + "\n";
  }
  text += "*DefaultImageableArea: " + std::string(list.front().name) + "\n";
  for (const auto& s : list) {
    text += "*ImageableArea " + std::string(s.name) + ": \"18 36 " + std::to_string(s.width - 18) +
            " " + std::to_string(s.height - 36) + "\"\n";
  }
  text += "*DefaultPaperDimension: " + std::string(list.front().name) + "\n";
  for (const auto& s : list) {
    text += "*PaperDimension " + std::string(s.name) + ": \"" + std::to_string(s.width) + " " +
            std::to_string(s.height) + "\"\n";
  }
  return text;
}

inline std::string pick(std::string_view option, std::string_view label, int order,
                        const std::vector<std::pair<std::string_view, std::string_view>>& choices,
                        std::string_view code_key = "") {
  std::string o(option);
  std::string text = "*OpenUI *" + o + "/" + std::string(label) +
                     ": PickOne\n*OrderDependency: " + std::to_string(order) + " AnySetup *" + o +
                     "\n*Default" + o + ": " + std::string(choices.front().first) + "\n";
  for (const auto& [name, choice_label] : choices) {
    text += "*" + o + " " + std::string(name) + "/" + std::string(choice_label) + ": \"" +
            (code_key.empty()
                 ? ""
                 : "<</" + std::string(code_key) + "(" + std::string(name) + ")>>setpagedevice") +
            "\"\n";
  }
  return text + "*CloseUI: *" + o + "\n";
}

// Colour, both sides, A4 / Letter / 8.5 x 13 in, two trays, three paper
// types, draft / normal / high and two resolutions.
inline std::string colour_duplex(const std::string& filter) {
  return header("Lumevo Test Colour Duplex", true, filter) +
         sizes({{"A4", "A4", 595, 842},
                {"Letter", "US Letter", 612, 792},
                {"FanFoldGermanLegal", "8.5 x 13 in", 612, 936}}) +
         pick("InputSlot", "Paper Source", 20, {{"Tray1", "Tray 1"}, {"Tray2", "Tray 2"}},
              "MediaClass") +
         pick("MediaType", "Paper Type", 20,
              {{"Plain", "Plain Paper"}, {"Glossy", "Glossy Paper"}, {"Labels", "Labels"}},
              "MediaType") +
         pick("Duplex", "2-Sided Printing", 30,
              {{"None", "Off"}, {"DuplexNoTumble", "Long Edge"}, {"DuplexTumble", "Short Edge"}}) +
         pick("ColorModel", "Color Mode", 40, {{"RGB", "Color"}, {"Gray", "Grayscale"}}) +
         pick("cupsPrintQuality", "Print Quality", 50,
              {{"Normal", "Normal"}, {"Draft", "Draft"}, {"High", "High"}}) +
         pick("Resolution", "Resolution", 60, {{"600dpi", "600 DPI"}, {"300dpi", "300 DPI"}});
}

// Black and white, one side, A4 / Letter / Legal (no long bond), and sizes
// of the teacher's choosing from 3 x 5 in up to 8.5 x 14 in.
inline std::string mono_custom(const std::string& filter) {
  return header("Lumevo Test Mono", false, filter) +
         sizes({{"A4", "A4", 595, 842},
                {"Letter", "US Letter", 612, 792},
                {"Legal", "US Legal", 612, 1008}}) +
         "*VariablePaperSize: True\n"
         "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]>>setpagedevice\"\n"
         "*ParamCustomPageSize Width: 1 points 216 612\n"
         "*ParamCustomPageSize Height: 2 points 360 1008\n"
         "*ParamCustomPageSize WidthOffset: 3 points 0 0\n"
         "*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
         "*ParamCustomPageSize Orientation: 5 int 0 0\n"
         "*MaxMediaWidth: \"612\"\n*MaxMediaHeight: \"1008\"\n"
         "*HWMargins: 18 36 18 36\n";
}

// A plain office printer: black and white, A4 and Letter.
inline std::string plain(const std::string& filter) {
  return header("Lumevo Test Plain", false, filter) +
         sizes({{"A4", "A4", 595, 842}, {"Letter", "US Letter", 612, 792}});
}

// A printer that takes GIF pictures only, and so refuses a PDF.
inline std::string pictures_only(const std::string& filter) {
  return header("Lumevo Test Pictures", false, filter, "image/gif") +
         sizes({{"A4", "A4", 595, 842}});
}

}  // namespace ppd

// Stands in for the scheduler's cups-deviced, which comes with the usb
// backend in a package the tests do without: runs the backends that
// CUPS-Get-Devices asks for with no arguments, as the real one does, and
// answers what they list in IPP.
inline std::string device_search(const std::string& backends) {
  return R"sh(#!/bin/sh
# cups-deviced request-id limit timeout user-id options
LC_ALL=C; export LC_ALL
byte() { printf "\\$(printf %03o "$1")"; }
short() { byte $(($1 / 256)); byte $(($1 % 256)); }
attr() { byte "$1"; short ${#2}; printf %s "$2"; short ${#3}; printf %s "$3"; }
include=$(printf %s "$5" | sed -n "s/.*include-schemes=\([^ ]*\).*/\1/p" | tr -d "'\"" | tr , ' ')
# The scheduler runs it as a CGI program: a header before the IPP answer.
[ -n "$SOFTWARE" ] && printf 'Content-Type: application/ipp\n\n'
byte 2; byte 0; short 0; short $(($1 / 65536)); short $(($1 % 65536))
byte 1; attr 71 attributes-charset utf-8; attr 72 attributes-natural-language en-US
for backend in )sh" +
         backends + R"sh(/*; do
  scheme=${backend##*/}
  if [ -n "$include" ]; then
    case " $include " in *" $scheme "*) ;; *) continue ;; esac
  fi
  # class uri "make and model" "info" ["device id" ["location"]]
  "$backend" | while read -r class uri quoted; do
    eval "set -- $quoted"
    byte 4; attr 68 device-class "$class"; attr 65 device-info "$2"
    attr 65 device-make-and-model "$1"; attr 69 device-uri "$uri"
    attr 65 device-id "${3:-}"; attr 65 device-location "${4:-}"
  done
done
byte 3
)sh";
}

class PrintService {
 public:
  // Starts the scheduler and makes the test printers. ok() says whether it
  // all worked; error() says what did not.
  PrintService() {
    char pattern[] = "/tmp/lumevo-cups-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      fail("mkdtemp");
      return;
    }
    dir_ = pattern;
    // The scheduler runs its filters as lp, which must reach the spool.
    ::chmod(dir_.c_str(), 0755);
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "out", "ppd", "filter"})
      std::filesystem::create_directories(dir_ / sub);
    socket_ = (dir_ / "cups.sock").string();
    if (!make_server_bin()) return;
    write("cups-files.conf",
          "ServerRoot " + dir_.string() + "\nRequestRoot " + path("spool") + "\nCacheDir " +
              path("cache") + "\nStateDir " + path("state") + "\nTempDir " + path("spool/tmp") +
              "\nErrorLog " + path("log/error_log") + "\nAccessLog " + path("log/access_log") +
              "\nPageLog " + path("log/page_log") + "\nServerBin " + path("bin") +
              "\nUser lp\nGroup lp\nSystemGroup root\nFileDevice Yes\n");
    write("cupsd.conf", "Listen " + socket_ +
                            "\nBrowsing No\nWebInterface No\nLogLevel info\n"
                            "DefaultAuthType None\nMaxLogSize 0\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                            "</Policy>\n");
    // The scheduler runs no program for a "-" filter and then writes
    // nothing: this one copies the document to the queue's file.
    write("filter/copy", "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n");
    ::chmod(path("filter/copy").c_str(), 0755);
    const std::string conf = path("cupsd.conf");
    const std::string files = path("cups-files.conf");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) {
      fail("fork cupsd");
      return;
    }
    if (!wait_for_socket()) {
      fail("cupsd did not open " + socket_);
      return;
    }
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    cupsSetServer(socket_.c_str());

    add(kColourPrinter, ppd::colour_duplex(filter()));
    add(kMonoPrinter, ppd::mono_custom(filter()));
    add(kTonerLowPrinter, ppd::plain(filter()));
    add(kJammedPrinter, ppd::plain(filter()));
    add(kPausedPrinter, ppd::plain(filter()));
    if (!ok()) return;
    printer_request(CUPS_SET_DEFAULT, kColourPrinter);
    set_reasons(kTonerLowPrinter, "toner-low-report");
    set_reasons(kJammedPrinter, "media-jam-error");
    printer_request(IPP_OP_PAUSE_PRINTER, kPausedPrinter);
  }

  ~PrintService() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    ::unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  PrintService(const PrintService&) = delete;
  PrintService& operator=(const PrintService&) = delete;

  bool ok() const { return error_.empty(); }
  // The filter for test PPDs.
  std::string filter() const { return path("filter/copy"); }
  const std::string& error() const { return error_; }
  const std::string& socket() const { return socket_; }

  // Where the printer `name` writes what it prints.
  std::filesystem::path output(std::string_view name) const {
    return dir_ / "out" / (std::string(name) + ".pdf");
  }

  // Sets the printer's state reasons, as a printer reports them
  // ("media-jam-error", "none").
  void set_reasons(const char* name, const char* reasons) {
    ipp_t* request = printer_ipp(CUPS_ADD_MODIFY_PRINTER, name);
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr,
                 reasons);
    run(request, "/admin/", nullptr, std::string("set the state of ") + name);
  }

  // Stops or starts taking jobs for `name`.
  void accept_jobs(const char* name, bool accept) {
    printer_request(accept ? CUPS_ACCEPT_JOBS : CUPS_REJECT_JOBS, name);
  }

  // The USB printers plugged in, each as the usb backend lists one:
  // `direct usb://Maker/Model?serial=1 "Maker Model" "Maker Model USB"`.
  void plug_usb(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    write("usb-devices", text);
    ::chmod(path("usb-devices").c_str(), 0644);
  }

  // The scheduler can no longer search for devices, as one without the
  // program that runs the backends for it.
  void remove_device_search() {
    std::error_code ec;
    std::filesystem::remove(dir_ / "bin/daemon/cups-deviced", ec);
  }

  // Adds a printer with the PPD text `ppd`, printing to `device` (its own
  // file when empty).
  void add(const char* name, const std::string& ppd_text, const std::string& device = "") {
    const std::string ppd_file = write("ppd/" + std::string(name) + ".ppd", ppd_text);
    ipp_t* request = printer_ipp(CUPS_ADD_MODIFY_PRINTER, name);
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr,
                 (device.empty() ? "file://" + output(name).string() : device).c_str());
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    run(request, "/admin/", ppd_file.c_str(), std::string("add ") + name);
  }

  // The attributes of every job the printer `name` has had, oldest first,
  // once the scheduler has finished with all of them.
  std::vector<ipp_t*> finished_jobs(const char* name) {
    std::vector<ipp_t*> jobs;
    // Up to a minute: a busy machine can take seconds to run a job's filters,
    // and a quiet one answers at the first look anyway.
    for (int tries = 0; tries < 3000; ++tries) {
      for (ipp_t* job : jobs) ippDelete(job);
      jobs.clear();
      ipp_t* request = printer_ipp(IPP_OP_GET_JOBS, name);
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                   "all");
      ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
      bool pending = false;
      if (answer) {
        ipp_t* job = nullptr;
        for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer)) {
          if (ippGetGroupTag(a) != IPP_TAG_JOB) {
            job = nullptr;
            continue;
          }
          if (!job) jobs.push_back(job = ippNew());
          ippCopyAttribute(job, a, 0);
        }
        ippDelete(answer);
      }
      for (ipp_t* job : jobs) {
        ipp_attribute_t* state = ippFindAttribute(job, "job-state", IPP_TAG_ENUM);
        if (state && ippGetInteger(state, 0) < IPP_JSTATE_STOPPED) pending = true;
      }
      if (!pending) return jobs;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return jobs;
  }

 private:
  std::string path(std::string_view sub) const { return (dir_ / sub).string(); }

  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << text;
    return path(name);
  }

  // The scheduler's programs: the machine's own, and a usb backend that
  // lists the devices of plug_usb(), so that a queue may print to a usb:
  // device and CUPS-Get-Devices answers as with USB printers plugged in.
  bool make_server_bin() {
    const std::filesystem::path system = "/usr/lib/cups";
    std::error_code ec;
    for (const char* sub : {"backend", "daemon"}) {
      std::filesystem::create_directories(dir_ / "bin" / sub);
      for (const auto& entry : std::filesystem::directory_iterator(system / sub, ec))
        std::filesystem::create_symlink(entry.path(), dir_ / "bin" / sub / entry.path().filename(),
                                        ec);
    }
    for (const auto& entry : std::filesystem::directory_iterator(system, ec)) {
      const auto name = entry.path().filename();
      if (name != "backend" && name != "daemon")
        std::filesystem::create_symlink(entry.path(), dir_ / "bin" / name, ec);
    }
    plug_usb({});
    write("bin/backend/usb",
          "#!/bin/sh\n[ $# -eq 0 ] && cat " + path("usb-devices") + "\nexit 0\n");
    write("bin/daemon/cups-deviced", device_search(path("bin/backend")));
    for (const char* program : {"bin/backend/usb", "bin/daemon/cups-deviced"}) {
      if (::chmod(path(program).c_str(), 0755) != 0) {
        fail(std::string("chmod ") + program);
        return false;
      }
    }
    return true;
  }

  void fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
  }

  // The scheduler says nothing when it is ready: its socket answering is the sign.
  bool wait_for_socket() {
    for (int tries = 0; tries < 500; ++tries) {
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      socket_.copy(addr.sun_path, sizeof addr.sun_path - 1);
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
      if (up) return true;
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  ipp_t* printer_ipp(ipp_op_t op, const char* name) {
    ipp_t* request = ippNewRequest(op);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", name);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
  }

  void printer_request(ipp_op_t op, const char* name) {
    run(printer_ipp(op, name), "/admin/", nullptr, std::string(ippOpString(op)) + " " + name);
  }

  void run(ipp_t* request, const char* resource, const char* file, const std::string& what) {
    ipp_t* answer = cupsDoFileRequest(CUPS_HTTP_DEFAULT, request, resource, file);
    ippDelete(answer);
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) fail(what + ": " + cupsLastErrorString());
  }

  std::filesystem::path dir_;
  std::string socket_;
  pid_t pid_ = -1;
  std::string error_;
};

}  // namespace lumevo::testing
