"use strict";
// The System Monitor page. It runs only inside the desktop shell, which defines the
// command bridge before any page script; a plain browser keeps the landing card.
(() => {
  const bridge = window.__TL_IPC__;
  if (!bridge || typeof bridge.invoke !== "function") return;

  const HN = 60;
  const SPEEDS = { high: 500, normal: 1000, low: 4000, paused: 0 };
  const PAGES = ["processes", "performance", "history", "users", "details", "services", "startup"];
  const ALL_PAGES = [...PAGES, "settings"];
  const LOCALES = { fa: "fa-IR", en: "en-GB", de: "de-CH" };
  const DATE_LOCALES = { fa: "fa-IR-u-ca-persian", en: "en-GB", de: "de-CH" };
  const LANG_NAMES = [["fa", "فارسی"], ["en", "English"], ["de", "Deutsch"]];
  const THEMES = ["system", "light", "dark"];
  const PREFIX = "tl.sysmon.";
  const SORT_DEFAULTS = {
    processes: ["name", 1],
    details: ["cpu", -1],
    users: ["cpu", -1],
    history: ["cpu", -1],
    services: ["name", 1],
    startup: ["name", 1],
  };
  const OPT_DEFAULTS = { onTop: false, minimizeOnUse: true, histAll: true, askEff: true };
  const RESET_KEYS = ["opt", "speed", "theme", "defaultPage", "sort", "perfSel", "perCore", "mini", "lang"];
  const APP_WINDOWS_EVERY = 5000;
  const USAGE_SAVE_EVERY = 30000;

  const S = {
    fa: {
      title: "پایشگرِ سامانه",
      menu: "فهرست",
      search: "جست‌وجویِ نام، شناسه یا کاربر",
      processes: "کارها",
      performance: "کارایی",
      history: "تاریخچهٔ برنامه‌ها",
      users: "کاربران",
      gpu: "پردازندهٔ گرافیکی",
      apps: "برنامه‌ها",
      background: "کارهایِ پس‌زمینه",
      winproc: "کارهایِ سامانه",
      runTask: "اجرایِ کارِ تازه",
      runHint: "نامِ برنامه، پوشه، سند یا نشانیِ اینترنتی را بنویسید تا باز شود.",
      run: "اجرا",
      efficiency: "حالتِ کم‌مصرف",
      effAsk: "کم‌مصرف کردنِ «{n}»؟",
      effBody: "اولویتِ این کار پایین می‌آید تا بقیه روان‌تر بمانند. اگر کار کُند شد، دوباره به حالتِ معمولی برگردانید.",
      prio: "اولویت",
      prio_low: "پایین",
      prio_normal: "معمولی",
      prio_high: "بالا",
      prioDone: "اولویت عوض شد.",
      prioFail: "اولویت عوض نشد — شاید پروانهٔ بیشتر لازم است.",
      engine3D: "سه‌بعدی",
      engineCopy: "رونوشت",
      engineVideoDecode: "کدگشاییِ ویدیو",
      engineVideoProcessing: "پردازشِ ویدیو",
      engineVideoEncode: "کدگذاریِ ویدیو",
      engineCompute: "محاسبه",
      dedicated: "حافظهٔ ویژهٔ گرافیک",
      shared: "حافظهٔ اشتراکیِ گرافیک",
      driver: "نگارشِ راه‌انداز",
      driverDate: "تاریخِ راه‌انداز",
      gpuLocation: "جایِ سخت‌افزار",
      na: "ندارد",
      cpuTime: "زمانِ پردازنده",
      since: "از {d}",
      clearHistory: "پاک کردنِ تاریخچهٔ مصرف",
      readTotal: "روی‌هم خوانده‌شده",
      writeTotal: "روی‌هم نوشته‌شده",
      winMgmt: "مدیریتِ پنجره",
      winMgmtHint: "رفتارِ پیش‌فرضِ پنجره",
      onTop: "همیشه رویِ همه",
      minimizeOnUse: "کوچک شدن هنگامِ استفاده",
      otherOpts: "گزینه‌هایِ دیگر",
      otherHint: "تاریخچه برایِ همهٔ کارها، پرسش پیش از حالتِ کم‌مصرف",
      histAll: "نمایشِ تاریخچه برایِ همهٔ کارها",
      askEff: "پیش از کم‌مصرف کردن از من بپرس",
      reset: "بازگرداندنِ همهٔ تنظیمات به پیش‌فرض",
      details: "جزئیات",
      services: "سرویس‌ها",
      startup: "برنامه‌هایِ آغازین",
      settings: "تنظیمات",
      endTask: "پایانِ کار",
      endTree: "پایانِ درختِ کار",
      props: "ویژگی‌ها",
      copyName: "رونوشت از نام",
      copyPid: "رونوشت از شناسه",
      copyCmd: "رونوشت از خطِ فرمان",
      refresh: "تازه‌سازی",
      pause: "درنگ",
      resume: "ادامه",
      expandAll: "باز کردنِ همه",
      collapseAll: "بستنِ همه",
      name: "نام",
      status: "وضعیت",
      cpu: "پردازنده",
      memory: "حافظه",
      disk: "دیسک",
      network: "شبکه",
      pid: "شناسه",
      ppid: "شناسهٔ والد",
      user: "نامِ کاربر",
      vmem: "حافظهٔ مجازی",
      started: "آغاز",
      runtime: "زمانِ اجرا",
      cmd: "خطِ فرمان",
      path: "مسیرِ برنامه",
      read: "خواندن",
      write: "نوشتن",
      desc: "شرح",
      startType: "گونهٔ آغاز",
      command: "فرمان",
      location: "جایِ ثبت",
      state: "حالت",
      count: "کارها",
      yours: "کارهایِ شما",
      system: "سامانه و کاربرانِ دیگر",
      st_running: "در حالِ اجرا",
      st_sleeping: "در انتظار",
      st_stopped: "معلق",
      st_zombie: "زامبی",
      st_dead: "پایان‌یافته",
      st_other: "دیگر",
      sv_running: "در حالِ اجرا",
      sv_stopped: "ایستاده",
      sv_other: "دیگر",
      on: "روشن",
      off: "خاموش",
      auto: "خودکار",
      manual: "دستی",
      disabled: "غیرفعال",
      utilization: "به‌کارگیری",
      speed: "سرعت",
      uptime: "زمانِ روشن بودن",
      cores: "هسته‌ها",
      logical: "پردازنده‌هایِ منطقی",
      load: "بارِ میانگین (۱، ۵، ۱۵ دقیقه)",
      perCore: "پردازنده‌هایِ منطقی",
      overall: "به‌کارگیریِ کل",
      inUse: "در حالِ استفاده",
      available: "در دسترس",
      total: "کل",
      swap: "حافظهٔ مبادله",
      composition: "ترکیبِ حافظه",
      free: "آزاد",
      removable: "جداشدنی",
      volumes: "درایوها",
      activity: "خواندن و نوشتن",
      send: "فرستادن",
      receive: "دریافت",
      sentTotal: "روی‌هم فرستاده‌شده",
      recvTotal: "روی‌هم دریافت‌شده",
      temps: "دماها",
      hottest: "داغ‌ترین",
      critical: "بحرانی",
      secs60: "{n} ثانیه",
      pct100: "۱۰۰٪",
      zero: "۰",
      osName: "سیستمِ عامل",
      kernel: "هسته",
      host: "نامِ رایانه",
      arch: "معماری",
      bootTime: "روشن شده در",
      confirmEnd: "پایان دادن به «{n}»؟",
      confirmEndBody: "اگر برنامهٔ بازی به این کار وابسته باشد، داده‌هایِ ذخیره‌نشده از دست می‌روند.",
      confirmTreeBody: "این کار و همهٔ کارهایی که آغاز کرده بسته می‌شوند. داده‌هایِ ذخیره‌نشده از دست می‌روند.",
      confirmGroupBody: "همهٔ {c} کارِ این برنامه بسته می‌شوند. داده‌هایِ ذخیره‌نشده از دست می‌روند.",
      cancel: "انصراف",
      close: "بستن",
      ended: "{n} کار بسته شد.",
      endFailed: "بسته نشد — شاید این کار از آنِ سامانه یا کاربرِ دیگری است و پروانهٔ بیشتر می‌خواهد.",
      copied: "رونوشت برداشته شد.",
      noRows: "چیزی پیدا نشد.",
      loading: "در حالِ خواندن…",
      language: "زبان",
      languageHint: "زبانِ این برنامه",
      speedSetting: "سرعتِ به‌روزرسانیِ زنده",
      speedHint: "هر چند وقت یک بار عددها تازه شوند",
      sp_high: "بالا (نیم ثانیه)",
      sp_normal: "معمولی (یک ثانیه)",
      sp_low: "کم (چهار ثانیه)",
      sp_paused: "درنگ",
      theme: "پوستهٔ برنامه",
      themeHint: "روشن، تیره یا همانندِ سامانه",
      th_system: "پیروی از سامانه",
      th_light: "روشن",
      th_dark: "تیره",
      defaultPage: "صفحهٔ آغازین",
      defaultPageHint: "صفحه‌ای که برنامه با آن باز می‌شود",
      about: "دربارهٔ پایشگرِ سامانه",
      aboutBody: "پایشگرِ سامانهٔ تولوی بی اینترنت و بی ورود کار می‌کند و هیچ داده‌ای از این رایانه بیرون نمی‌فرستد. پروانه‌هایِ نرم‌افزارهایِ آزادِ به‌کاررفته همراهِ برنامه است.",
      version: "نگارش",
      services_none: "فهرستِ سرویس‌ها خوانده نشد.",
      startup_none: "برنامهٔ آغازینی پیدا نشد.",
      units: ["بایت", "کب", "مب", "گب", "تب"],
      unitsLong: ["بایت", "کیلوبایت", "مگابایت", "گیگابایت", "ترابایت"],
      bits: ["بیت/ث", "کیلوبیت/ث", "مگابیت/ث", "گیگابیت/ث"],
      perSec: "/ث",
      ghz: "گیگاهرتز",
      pct: "٪",
      deg: "°",
      dayN: "{n} روز",
      none: "—",
    },
    en: {
      title: "System Monitor",
      menu: "Menu",
      search: "Type a name, PID or user to search",
      processes: "Processes",
      performance: "Performance",
      history: "App history",
      users: "Users",
      gpu: "GPU",
      apps: "Apps",
      background: "Background processes",
      winproc: "System processes",
      runTask: "Run new task",
      runHint: "Type the name of a program, folder, document or internet resource to open it.",
      run: "Run",
      efficiency: "Efficiency mode",
      effAsk: "Turn on efficiency mode for «{n}»?",
      effBody: "Its priority is lowered so everything else stays smooth. If it becomes slow, set it back to normal.",
      prio: "Priority",
      prio_low: "Low",
      prio_normal: "Normal",
      prio_high: "High",
      prioDone: "Priority changed.",
      prioFail: "Could not change the priority — more rights may be needed.",
      engine3D: "3D",
      engineCopy: "Copy",
      engineVideoDecode: "Video decode",
      engineVideoProcessing: "Video processing",
      engineVideoEncode: "Video encode",
      engineCompute: "Compute",
      dedicated: "Dedicated GPU memory",
      shared: "Shared GPU memory",
      driver: "Driver version",
      driverDate: "Driver date",
      gpuLocation: "Physical location",
      na: "N/A",
      cpuTime: "CPU time",
      since: "since {d}",
      clearHistory: "Delete usage history",
      readTotal: "Read in total",
      writeTotal: "Written in total",
      winMgmt: "Window management",
      winMgmtHint: "Default window behaviour",
      onTop: "Always on top",
      minimizeOnUse: "Minimize on use",
      otherOpts: "Other options",
      otherHint: "History for all processes, confirmation before efficiency mode",
      histAll: "Show history for all processes",
      askEff: "Ask me before applying efficiency mode",
      reset: "Reset all settings to default",
      details: "Details",
      services: "Services",
      startup: "Startup apps",
      settings: "Settings",
      endTask: "End task",
      endTree: "End process tree",
      props: "Properties",
      copyName: "Copy name",
      copyPid: "Copy PID",
      copyCmd: "Copy command line",
      refresh: "Refresh now",
      pause: "Pause",
      resume: "Resume",
      expandAll: "Expand all",
      collapseAll: "Collapse all",
      name: "Name",
      status: "Status",
      cpu: "CPU",
      memory: "Memory",
      disk: "Disk",
      network: "Network",
      pid: "PID",
      ppid: "Parent PID",
      user: "User name",
      vmem: "Virtual memory",
      started: "Started",
      runtime: "Running for",
      cmd: "Command line",
      path: "Image path",
      read: "Read",
      write: "Write",
      desc: "Description",
      startType: "Startup type",
      command: "Command",
      location: "Registered in",
      state: "State",
      count: "Processes",
      yours: "Your processes",
      system: "System and other users",
      st_running: "Running",
      st_sleeping: "Waiting",
      st_stopped: "Suspended",
      st_zombie: "Zombie",
      st_dead: "Ended",
      st_other: "Other",
      sv_running: "Running",
      sv_stopped: "Stopped",
      sv_other: "Other",
      on: "Enabled",
      off: "Disabled",
      auto: "Automatic",
      manual: "Manual",
      disabled: "Disabled",
      utilization: "Utilization",
      speed: "Speed",
      uptime: "Up time",
      cores: "Cores",
      logical: "Logical processors",
      load: "Load average (1, 5, 15 min)",
      perCore: "Logical processors",
      overall: "Overall utilization",
      inUse: "In use",
      available: "Available",
      total: "Total",
      swap: "Swap",
      composition: "Memory composition",
      free: "Free",
      removable: "Removable",
      volumes: "Volumes",
      activity: "Read and write",
      send: "Send",
      receive: "Receive",
      sentTotal: "Sent in total",
      recvTotal: "Received in total",
      temps: "Temperatures",
      hottest: "Hottest",
      critical: "Critical",
      secs60: "{n} seconds",
      pct100: "100%",
      zero: "0",
      osName: "Operating system",
      kernel: "Kernel",
      host: "Computer name",
      arch: "Architecture",
      bootTime: "Started at",
      confirmEnd: "End «{n}»?",
      confirmEndBody: "If an open program is associated with this process, unsaved data will be lost.",
      confirmTreeBody: "This process and every process it started will end. Unsaved data will be lost.",
      confirmGroupBody: "All {c} processes of this app will end. Unsaved data will be lost.",
      cancel: "Cancel",
      close: "Close",
      ended: "{n} process(es) ended.",
      endFailed: "Could not end it — it may belong to the system or another user and need more rights.",
      copied: "Copied.",
      noRows: "Nothing found.",
      loading: "Reading…",
      language: "Language",
      languageHint: "Language of this app",
      speedSetting: "Real time update speed",
      speedHint: "How often the numbers refresh",
      sp_high: "High (0.5 s)",
      sp_normal: "Normal (1 s)",
      sp_low: "Low (4 s)",
      sp_paused: "Paused",
      theme: "App theme",
      themeHint: "Light, dark or like the system",
      th_system: "Use system setting",
      th_light: "Light",
      th_dark: "Dark",
      defaultPage: "Default start page",
      defaultPageHint: "The page the app opens with",
      about: "About System Monitor",
      aboutBody: "Tolvi System Monitor works with no internet and no sign-in; nothing about this computer is ever sent anywhere. Open-source licences are included with the app.",
      version: "Version",
      services_none: "The list of services could not be read.",
      startup_none: "No startup apps found.",
      units: ["B", "KB", "MB", "GB", "TB"],
      unitsLong: ["B", "KB", "MB", "GB", "TB"],
      bits: ["bps", "Kbps", "Mbps", "Gbps"],
      perSec: "/s",
      ghz: "GHz",
      pct: "%",
      deg: "°",
      dayN: "{n} d",
      none: "—",
    },
    de: {
      title: "Systemmonitor",
      menu: "Menü",
      search: "Name, PID oder Benutzer suchen",
      processes: "Prozesse",
      performance: "Leistung",
      history: "App-Verlauf",
      users: "Benutzer",
      gpu: "GPU",
      apps: "Apps",
      background: "Hintergrundprozesse",
      winproc: "Systemprozesse",
      runTask: "Neuen Task ausführen",
      runHint: "Geben Sie den Namen eines Programms, Ordners, Dokuments oder einer Internetressource ein, um es zu öffnen.",
      run: "Ausführen",
      efficiency: "Effizienzmodus",
      effAsk: "Effizienzmodus für «{n}» einschalten?",
      effBody: "Die Priorität wird gesenkt, damit alles andere flüssig bleibt.",
      prio: "Priorität",
      prio_low: "Niedrig",
      prio_normal: "Normal",
      prio_high: "Hoch",
      prioDone: "Priorität geändert.",
      prioFail: "Priorität konnte nicht geändert werden.",
      engine3D: "3D",
      engineCopy: "Kopieren",
      engineVideoDecode: "Videodecodierung",
      engineVideoProcessing: "Videoverarbeitung",
      engineVideoEncode: "Videocodierung",
      engineCompute: "Berechnung",
      dedicated: "Dedizierter GPU-Speicher",
      shared: "Gemeinsamer GPU-Speicher",
      driver: "Treiberversion",
      driverDate: "Treiberdatum",
      gpuLocation: "Physischer Ort",
      na: "k. A.",
      cpuTime: "CPU-Zeit",
      since: "seit {d}",
      clearHistory: "Nutzungsverlauf löschen",
      readTotal: "Insgesamt gelesen",
      writeTotal: "Insgesamt geschrieben",
      winMgmt: "Fensterverwaltung",
      winMgmtHint: "Standardverhalten des Fensters",
      onTop: "Immer im Vordergrund",
      minimizeOnUse: "Bei Verwendung minimieren",
      otherOpts: "Weitere Optionen",
      otherHint: "Verlauf für alle Prozesse, Nachfrage vor dem Effizienzmodus",
      histAll: "Verlauf für alle Prozesse anzeigen",
      askEff: "Vor dem Effizienzmodus nachfragen",
      reset: "Alle Einstellungen zurücksetzen",
      details: "Details",
      services: "Dienste",
      startup: "Autostart-Apps",
      settings: "Einstellungen",
      endTask: "Task beenden",
      endTree: "Prozessstruktur beenden",
      props: "Eigenschaften",
      copyName: "Namen kopieren",
      copyPid: "PID kopieren",
      copyCmd: "Befehlszeile kopieren",
      refresh: "Jetzt aktualisieren",
      pause: "Anhalten",
      resume: "Fortsetzen",
      expandAll: "Alle erweitern",
      collapseAll: "Alle reduzieren",
      name: "Name",
      status: "Status",
      cpu: "CPU",
      memory: "Arbeitsspeicher",
      disk: "Datenträger",
      network: "Netzwerk",
      pid: "PID",
      ppid: "Übergeordnete PID",
      user: "Benutzername",
      vmem: "Virtueller Speicher",
      started: "Gestartet",
      runtime: "Läuft seit",
      cmd: "Befehlszeile",
      path: "Abbildpfad",
      read: "Lesen",
      write: "Schreiben",
      desc: "Beschreibung",
      startType: "Starttyp",
      command: "Befehl",
      location: "Eingetragen in",
      state: "Zustand",
      count: "Prozesse",
      yours: "Ihre Prozesse",
      system: "System und andere Benutzer",
      st_running: "Wird ausgeführt",
      st_sleeping: "Wartend",
      st_stopped: "Angehalten",
      st_zombie: "Zombie",
      st_dead: "Beendet",
      st_other: "Andere",
      sv_running: "Wird ausgeführt",
      sv_stopped: "Beendet",
      sv_other: "Andere",
      on: "Aktiviert",
      off: "Deaktiviert",
      auto: "Automatisch",
      manual: "Manuell",
      disabled: "Deaktiviert",
      utilization: "Auslastung",
      speed: "Geschwindigkeit",
      uptime: "Betriebszeit",
      cores: "Kerne",
      logical: "Logische Prozessoren",
      load: "Durchschnittslast (1, 5, 15 min)",
      perCore: "Logische Prozessoren",
      overall: "Gesamtauslastung",
      inUse: "In Verwendung",
      available: "Verfügbar",
      total: "Gesamt",
      swap: "Auslagerung",
      composition: "Speicherzusammensetzung",
      free: "Frei",
      removable: "Wechseldatenträger",
      volumes: "Volumes",
      activity: "Lesen und Schreiben",
      send: "Senden",
      receive: "Empfangen",
      sentTotal: "Insgesamt gesendet",
      recvTotal: "Insgesamt empfangen",
      temps: "Temperaturen",
      hottest: "Am heissesten",
      critical: "Kritisch",
      secs60: "{n} Sekunden",
      pct100: "100 %",
      zero: "0",
      osName: "Betriebssystem",
      kernel: "Kernel",
      host: "Computername",
      arch: "Architektur",
      bootTime: "Gestartet um",
      confirmEnd: "«{n}» beenden?",
      confirmEndBody: "Wenn ein geöffnetes Programm zu diesem Prozess gehört, gehen nicht gespeicherte Daten verloren.",
      confirmTreeBody: "Dieser Prozess und alle von ihm gestarteten Prozesse werden beendet. Nicht gespeicherte Daten gehen verloren.",
      confirmGroupBody: "Alle {c} Prozesse dieser App werden beendet. Nicht gespeicherte Daten gehen verloren.",
      cancel: "Abbrechen",
      close: "Schliessen",
      ended: "{n} Prozess(e) beendet.",
      endFailed: "Konnte nicht beendet werden – er gehört evtl. dem System oder einem anderen Benutzer.",
      copied: "Kopiert.",
      noRows: "Nichts gefunden.",
      loading: "Wird gelesen…",
      language: "Sprache",
      languageHint: "Sprache dieser App",
      speedSetting: "Aktualisierungsgeschwindigkeit",
      speedHint: "Wie oft die Werte aktualisiert werden",
      sp_high: "Hoch (0,5 s)",
      sp_normal: "Normal (1 s)",
      sp_low: "Niedrig (4 s)",
      sp_paused: "Angehalten",
      theme: "App-Design",
      themeHint: "Hell, dunkel oder wie das System",
      th_system: "Systemeinstellung verwenden",
      th_light: "Hell",
      th_dark: "Dunkel",
      defaultPage: "Standardstartseite",
      defaultPageHint: "Die Seite, mit der die App startet",
      about: "Über Systemmonitor",
      aboutBody: "Der Tolvi-Systemmonitor arbeitet ohne Internet und ohne Anmeldung; nichts über diesen Computer wird gesendet. Die Open-Source-Lizenzen liegen der App bei.",
      version: "Version",
      services_none: "Die Liste der Dienste konnte nicht gelesen werden.",
      startup_none: "Keine Autostart-Apps gefunden.",
      units: ["B", "KB", "MB", "GB", "TB"],
      unitsLong: ["B", "KB", "MB", "GB", "TB"],
      bits: ["Bit/s", "kBit/s", "MBit/s", "GBit/s"],
      perSec: "/s",
      ghz: "GHz",
      pct: " %",
      deg: " °",
      dayN: "{n} T",
      none: "—",
    },
  };

  // Line drawings on a 24 x 24 view box; the stroke comes from the svg element.
  const ICONS = {
    processes: "M4 4h7v7H4zM13 4h7v7h-7zM4 13h7v7H4zM13 13h7v7h-7z",
    performance: "M3 12h4l3-7 4 14 3-7h4",
    users: "M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM4 21c0-4 3.6-6 8-6s8 2 8 6",
    details: "M9 6h11M9 12h11M9 18h11M4.5 6h.01M4.5 12h.01M4.5 18h.01",
    services: "M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM12 3v3M12 18v3M3 12h3M18 12h3M5.6 5.6l2.2 2.2M16.2 16.2l2.2 2.2M5.6 18.4l2.2-2.2M16.2 7.8l2.2-2.2",
    startup: "M12 3v8M7.1 6.5a7 7 0 1 0 9.8 0",
    history: "M3.5 12a8.5 8.5 0 1 0 2.5-6M3.5 4v4.5H8M12 7.5V12l3 2",
    run: "M4 4h16v16H4zM9.5 8.5l5 3.5-5 3.5z",
    leaf: "M5 19C5 10 11 5 20 5c0 9-5 15-14 15M5 19l7-7",
    settings: "M4 7h9M17 7h3M4 17h3M11 17h9M15 5v4M9 15v4",
    end: "M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18zM5.6 5.6l12.8 12.8",
    tree: "M6 3v15M6 7h8M6 18h8M14 5h6v4h-6zM14 16h6v4h-6z",
    refresh: "M20 12a8 8 0 1 1-2.3-5.7M20 4v5h-5",
    pause: "M8.5 5v14M15.5 5v14",
    play: "M7 5l12 7-12 7z",
    info: "M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18zM12 11v6M12 7.5v.01",
    copy: "M9 9h11v11H9zM5 15H4V4h11v1",
    chev: "M9 6l6 6-6 6",
    app: "M4 5h16v14H4zM4 9h16",
    expand: "M7 9l5-5 5 5M7 15l5 5 5-5",
    collapse: "M7 4l5 5 5-5M7 20l5-5 5 5",
  };

  const $ = (id) => document.getElementById(id);
  const isObj = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
  const obj = (v) => (isObj(v) ? v : {});
  const list = (v) => (Array.isArray(v) ? v : []);
  const num = (v) => (Number.isFinite(v) ? v : 0);
  const own = (o, k) => typeof k === "string" && Object.hasOwn(o, k);

  // Stored settings. Every value read back is checked, so a value from an older or
  // damaged store falls back to its default instead of breaking the sampling.
  function stored(name) {
    try {
      const raw = localStorage.getItem(PREFIX + name);
      return raw === null ? undefined : JSON.parse(raw);
    } catch {
      return undefined;
    }
  }
  function store(name, value) {
    try {
      localStorage.setItem(PREFIX + name, JSON.stringify(value));
    } catch {
      // Without storage the page keeps its settings for this load only.
    }
  }
  function unstore(name) {
    try {
      localStorage.removeItem(PREFIX + name);
    } catch {
      // Nothing to remove when storage is unavailable.
    }
  }
  function setting(name, valid, fallback) {
    const v = stored(name);
    return v !== undefined && valid(v) ? v : fallback;
  }
  const isPage = (v) => ALL_PAGES.includes(v);
  const isStartPage = (v) => PAGES.includes(v);
  const isSpeed = (v) => own(SPEEDS, v);
  const isRunningSpeed = (v) => isSpeed(v) && SPEEDS[v] > 0;
  const isTheme = (v) => THEMES.includes(v);
  const isBool = (v) => typeof v === "boolean";

  function readOpt() {
    const v = obj(stored("opt"));
    const opt = { ...OPT_DEFAULTS };
    for (const key of Object.keys(OPT_DEFAULTS)) if (own(v, key) && isBool(v[key])) opt[key] = v[key];
    return opt;
  }
  function readSort() {
    const v = obj(stored("sort"));
    const sort = {};
    for (const [table, fallback] of Object.entries(SORT_DEFAULTS)) {
      const e = own(v, table) ? v[table] : null;
      const valid = Array.isArray(e) && e.length === 2 && typeof e[0] === "string" && (e[1] === 1 || e[1] === -1);
      sort[table] = valid ? [e[0], e[1]] : [...fallback];
    }
    return sort;
  }
  // The app history is keyed by process names, which any program chooses for
  // itself, so it lives in a Map and is read and written by own entries only.
  function readUsage() {
    const v = stored("usage");
    if (!isObj(v) || !Number.isFinite(v.since) || v.since < 0 || !isObj(v.apps)) return null;
    const apps = new Map();
    for (const [name, e] of Object.entries(v.apps)) {
      if (isObj(e)) apps.set(name, { cpu: num(e.cpu), read: num(e.read), write: num(e.write) });
    }
    return { since: v.since, apps };
  }
  function saveUsage() {
    store("usage", { since: st.usage.since, apps: Object.fromEntries(st.usage.apps) });
  }

  function chooseLang() {
    const saved = stored("lang");
    let pick = typeof saved === "string" && saved ? saved : "";
    if (!pick) {
      const boot = typeof window.__TL_BOOT_LANG === "string" ? window.__TL_BOOT_LANG : "";
      pick = (boot || navigator.language || "fa").slice(0, 2).toLowerCase();
    }
    return own(LOCALES, pick) ? pick : "fa";
  }

  // The chosen start page wins over the page last shown; without a choice the
  // page opens where it was left.
  const st = {
    page: setting("defaultPage", isStartPage, null) ?? setting("page", isPage, "processes"),
    speed: setting("speed", isSpeed, "normal"),
    theme: setting("theme", isTheme, "system"),
    q: "",
    snap: null,
    procs: [],
    self: 0,
    me: null,
    lastAt: 0,
    dt: 1,
    diskRate: null,
    sel: null,
    open: new Set(),
    groups: new Map(),
    userGroups: new Map(),
    perfSel: setting("perfSel", (v) => typeof v === "string" && v.length > 0 && v.length <= 200, "cpu"),
    perCore: setting("perCore", isBool, false),
    mini: setting("mini", isBool, false),
    sort: readSort(),
    services: null,
    startup: null,
    timer: null,
    busy: false,
    hist: { cpu: [], mem: [], diskR: [], diskW: [], cores: [], net: new Map(), temp: [], gpu: new Map() },
    gpus: [],
    gpuProcs: new Map(),
    appPids: null,
    appsAt: 0,
    opt: readOpt(),
    usage: readUsage(),
    usageSavedAt: null,
  };
  let L = chooseLang();

  function call(cmd, args = {}) {
    try {
      return Promise.resolve(bridge.invoke(cmd, args));
    } catch (e) {
      return Promise.reject(e);
    }
  }
  function errorText(e) {
    if (typeof e === "string") return e;
    if (e && typeof e.message === "string") return e.message;
    return String(e);
  }

  // Texts and formats.
  function t(key, vals) {
    const pick = (block) => (block && own(block, key) && block[key] != null ? block[key] : undefined);
    let v = pick(S[L]) ?? pick(S.en) ?? key;
    if (vals && typeof v === "string") {
      v = v.replace(/\{(\w+)\}/g, (_, name) => (own(vals, name) && vals[name] != null ? String(vals[name]) : ""));
    }
    return v;
  }
  const numberFormats = new Map();
  let dateFormat = null;
  function nf(n, d = 0) {
    let f = numberFormats.get(d);
    if (!f) {
      f = new Intl.NumberFormat(LOCALES[L], { minimumFractionDigits: d, maximumFractionDigits: d, useGrouping: true });
      numberFormats.set(d, f);
    }
    return f.format(Number.isFinite(n) ? n : 0);
  }
  const pct = (v, d = 0) => nf(v, d) + t("pct");
  function bytes(b, long) {
    const units = t(long ? "unitsLong" : "units");
    let v = Number(b);
    if (!(v > 0)) v = 0;
    let i = 0;
    while (v >= 1024 && i < units.length - 1) {
      v /= 1024;
      i++;
    }
    return nf(v, i === 0 || v >= 100 ? 0 : 1) + " " + units[i];
  }
  const mb = (b) => nf(Number(b) / 1048576, 1) + " " + t("units")[2];
  const rate = (b) => bytes(b) + t("perSec");
  function bits(B) {
    const units = t("bits");
    let v = Number(B) * 8;
    if (!(v > 0)) v = 0;
    let i = 0;
    while (v >= 1000 && i < units.length - 1) {
      v /= 1000;
      i++;
    }
    return nf(v, i > 0 && v < 100 ? 1 : 0) + " " + units[i];
  }
  function dur(s) {
    let n = Math.floor(Number(s));
    if (!(n > 0)) n = 0;
    const days = Math.floor(n / 86400);
    n %= 86400;
    const pad = (x) => {
      let text = nf(x);
      while (text.length < 2) text = nf(0) + text;
      return text;
    };
    const clock = [Math.floor(n / 3600), Math.floor((n % 3600) / 60), n % 60].map(pad).join(":");
    return days ? t("dayN", { n: nf(days) }) + " " + clock : clock;
  }
  function when(u) {
    if (!u) return t("none");
    try {
      dateFormat ??= new Intl.DateTimeFormat(DATE_LOCALES[L], {
        year: "numeric", month: "2-digit", day: "2-digit",
        hour: "2-digit", minute: "2-digit", second: "2-digit", hourCycle: "h23",
      });
      return dateFormat.format(new Date(u * 1000));
    } catch {
      return String(u);
    }
  }
  function hue(s) {
    const text = String(s ?? "");
    let h = 0;
    for (let i = 0; i < text.length; i++) h = (h * 31 + text.charCodeAt(i)) % 360;
    return h;
  }

  // Markup is built as nodes: outside texts (process, user and service names,
  // command lines) only ever become text nodes or attribute values.
  function el(tag, props, ...kids) {
    const node = document.createElement(tag);
    for (const [k, v] of Object.entries(props ?? {})) {
      if (v == null || v === false) continue;
      if (k === "text") node.textContent = v;
      else if (k === "on") for (const [type, fn] of Object.entries(v)) node.addEventListener(type, fn);
      else node.setAttribute(k, v === true ? "" : v);
    }
    for (const kid of kids.flat(Infinity)) if (kid != null && kid !== false) node.append(kid);
    return node;
  }
  const SVG = "http://www.w3.org/2000/svg";
  function icon(name) {
    const svg = document.createElementNS(SVG, "svg");
    for (const [k, v] of [["viewBox", "0 0 24 24"], ["class", "ic"], ["aria-hidden", "true"], ["fill", "none"],
      ["stroke", "currentColor"], ["stroke-width", "1.6"], ["stroke-linecap", "round"], ["stroke-linejoin", "round"]]) {
      svg.setAttribute(k, v);
    }
    if (own(ICONS, name)) {
      const path = document.createElementNS(SVG, "path");
      path.setAttribute("d", ICONS[name]);
      svg.append(path);
    }
    return svg;
  }

  // Dialog and notice.
  function dialog(body, buttons, wide) {
    const dlg = $("dlg");
    dlg.className = wide ? "dialog wide" : "dialog";
    const foot = el("div", { class: "foot" });
    let focus = null;
    for (const b of buttons) {
      const button = el("button", { type: "button", class: b.primary ? "btn primary" : "btn", text: b.text });
      button.addEventListener("click", () => {
        closeDialog();
        if (b.action) b.action();
      });
      foot.append(button);
      if (b.primary && !focus) focus = button;
    }
    dlg.replaceChildren(el("div", { class: "dbody" }, body), foot);
    $("scrim").hidden = false;
    (focus ?? foot.firstElementChild)?.focus();
  }
  function closeDialog() {
    $("scrim").hidden = true;
    $("dlg").replaceChildren();
  }
  let toastTimer = 0;
  function toast(text) {
    const box = $("toast");
    box.textContent = text;
    box.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { box.hidden = true; }, 3800);
  }

  // Views of the pages, each {render, commands, refresh, enter} as far as it has
  // them; the Settings page is built by go alone.
  const views = {};

  function render() {
    const view = views[st.page];
    if (!view || !view.render) return;
    try {
      view.render();
    } catch (e) {
      console.error(e);
    }
  }

  function applyTheme() {
    const root = document.documentElement;
    if (st.theme === "system") root.removeAttribute("data-theme");
    else root.setAttribute("data-theme", st.theme);
  }
  function applyLang() {
    const root = document.documentElement;
    root.lang = L;
    root.dir = L === "fa" ? "rtl" : "ltr";
    document.title = t("title");
    numberFormats.clear();
    dateFormat = null;
    collator = null;
    for (const node of document.querySelectorAll("[data-t]")) node.textContent = t(node.dataset.t);
    for (const node of document.querySelectorAll("[data-t-title]")) {
      const text = t(node.dataset.tTitle);
      node.title = text;
      node.setAttribute("aria-label", text);
    }
    $("q").placeholder = t("search");
    buildRail();
  }

  function buildRail() {
    const rail = $("rail");
    const button = (p) => el("button", {
      type: "button", class: p === st.page ? "on" : null, "data-page": p, title: t(p),
      on: { click: () => go(p) },
    }, icon(p), el("span", { text: t(p) }));
    rail.replaceChildren(...PAGES.map(button), el("div", { class: "spacer" }), button("settings"));
    rail.classList.toggle("mini", st.mini);
  }

  function go(p) {
    if (!isPage(p)) p = "processes";
    st.page = p;
    store("page", p);
    st.sel = null;
    for (const b of $("rail").querySelectorAll("button")) b.classList.toggle("on", b.dataset.page === p);
    for (const id of ALL_PAGES) $("pg-" + id).classList.toggle("on", id === p);
    $("pageTitle").textContent = t(p);
    const view = views[p];
    if (view && view.enter) view.enter();
    if (p === "settings") buildSettings();
    buildCmdbar();
    render();
  }
  function step(by) {
    const i = ALL_PAGES.indexOf(st.page);
    go(ALL_PAGES[(i + by + ALL_PAGES.length) % ALL_PAGES.length]);
  }

  function commandButton(c) {
    return el("button", {
      type: "button", class: c.danger ? "cmd danger" : "cmd", disabled: c.disabled, "data-cmd": c.id,
      on: { click: () => { if (!c.disabled) c.run(); } },
    }, icon(c.icon), el("span", { text: t(c.text) }));
  }
  // The frame's own buttons (Refresh, Pause) close the bar; a view puts its
  // commands before them.
  function buildCmdbar() {
    const bar = $("cmdbar");
    const p = st.page;
    if (p === "settings") {
      bar.replaceChildren();
      return;
    }
    const view = views[p];
    const items = view && view.commands ? view.commands() : [];
    items.push({ id: "refresh", icon: "refresh", text: "refresh", run: () => (view && view.refresh ? view.refresh() : tick()) });
    if (p !== "services" && p !== "startup") {
      const paused = st.speed === "paused";
      items.push({ id: "pause", icon: paused ? "play" : "pause", text: paused ? "resume" : "pause", run: togglePause });
    }
    bar.replaceChildren(...items.map(commandButton));
  }

  function togglePause() {
    if (st.speed === "paused") {
      st.speed = setting("speedBefore", isRunningSpeed, "normal");
    } else {
      store("speedBefore", st.speed);
      st.speed = "paused";
    }
    store("speed", st.speed);
    schedule();
    buildCmdbar();
  }

  function schedule() {
    clearInterval(st.timer);
    st.timer = null;
    const period = SPEEDS[st.speed];
    if (period) st.timer = setInterval(() => { if (!document.hidden) tick(); }, period);
  }

  function setWindowOnTop(on) {
    call("tolvi_window_ctl", { op: on ? "ontop" : "notontop" }).catch(() => {});
  }

  // Settings page.
  function buildSettings() {
    const card = (title, hint, control, cls) => el("div", { class: cls ? "card " + cls : "card" },
      el("div", { class: "ctext" }, el("div", { class: "ctitle", text: t(title) }), hint && el("div", { class: "chint", text: t(hint) })),
      control);
    const select = (id, options, value, change) => {
      const box = el("select", { id }, options.map(([v, label]) => el("option", { value: v, text: label })));
      box.value = value;
      box.addEventListener("change", () => change(box.value));
      return box;
    };
    const option = (id, key, title, after) => {
      const box = el("input", { id, type: "checkbox" });
      box.checked = st.opt[key];
      box.addEventListener("change", () => {
        st.opt[key] = box.checked;
        store("opt", st.opt);
        if (after) after(box.checked);
      });
      return el("label", { class: "card sub", for: id }, el("div", { class: "ctext" }, el("div", { class: "ctitle", text: t(title) })), box);
    };
    const meta = document.querySelector('meta[name="tolvi-version"]');
    const raw = meta ? meta.content : "";
    const version = L === "fa" ? raw.split(".").map((part) => nf(Number(part))).join("٫") : raw;

    $("settings").replaceChildren(
      card("language", "languageHint", select("setLang", LANG_NAMES, L, (v) => {
        L = own(LOCALES, v) ? v : "fa";
        store("lang", L);
        applyLang();
        go("settings");
      })),
      card("speedSetting", "speedHint", select("setSpeed", Object.keys(SPEEDS).map((s) => [s, t("sp_" + s)]), st.speed, (v) => {
        if (!isSpeed(v)) return;
        st.speed = v;
        store("speed", v);
        schedule();
      })),
      card("theme", "themeHint", select("setTheme", THEMES.map((s) => [s, t("th_" + s)]), st.theme, (v) => {
        if (!isTheme(v)) return;
        st.theme = v;
        store("theme", v);
        applyTheme();
      })),
      card("defaultPage", "defaultPageHint", select("setPage", PAGES.map((p) => [p, t(p)]),
        setting("defaultPage", isStartPage, "processes"), (v) => { if (isStartPage(v)) store("defaultPage", v); })),
      card("winMgmt", "winMgmtHint", null, "head"),
      option("optTop", "onTop", "onTop", setWindowOnTop),
      option("optMin", "minimizeOnUse", "minimizeOnUse"),
      card("otherOpts", "otherHint", null, "head"),
      option("optHist", "histAll", "histAll"),
      option("optEff", "askEff", "askEff"),
      el("div", { class: "actions" }, el("button", { id: "optReset", type: "button", class: "btn", text: t("reset"), on: { click: resetSettings } })),
      el("div", { class: "about" },
        el("h2", { text: t("about") }),
        el("p", { text: t("aboutBody") }),
        el("p", { class: "version", text: t("version") + " " + version })),
    );
  }
  // The window is told as well, so that it does not stay on top while the
  // reset option shows off.
  function resetSettings() {
    if (st.opt.onTop) setWindowOnTop(false);
    for (const name of RESET_KEYS) unstore(name);
    location.reload();
  }

  // Shared pieces of the table views.
  let collator = null;
  function compareValues(a, b) {
    if (typeof a === "string" || typeof b === "string") {
      collator ??= new Intl.Collator(LOCALES[L], { numeric: true, sensitivity: "base" });
      return collator.compare(a == null ? "" : String(a), b == null ? "" : String(b));
    }
    return num(a) - num(b);
  }
  // Stable and in place; get reads the compared value of a row. A column of
  // texts (or missing values) is ranked once per distinct text, and the ranks
  // of the last such column are kept while its texts stay the same, so the
  // collator is not asked again for every pair at every sample.
  const textRanks = new Map();
  function ranksOf(key, texts) {
    collator ??= new Intl.Collator(LOCALES[L], { numeric: true, sensitivity: "base" });
    const kept = textRanks.get(key);
    if (kept && kept.collator === collator && kept.ranks.size === texts.size && [...texts].every((s) => kept.ranks.has(s))) return kept.ranks;
    const ranks = new Map();
    let rank = 0;
    let last = null;
    for (const s of [...texts].sort(collator.compare)) {
      if (last !== null && collator.compare(last, s) !== 0) rank++;
      ranks.set(s, rank);
      last = s;
    }
    textRanks.set(key, { collator, ranks });
    return ranks;
  }
  function sortBy(rows, key, dir, get = (row) => row[key]) {
    const values = rows.map(get);
    let texts = false;
    let others = false;
    for (const v of values) {
      if (typeof v === "string") texts = true;
      else if (v != null) others = true;
    }
    if (texts && others) return rows.sort((x, y) => compareValues(get(x), get(y)) * dir);
    let order;
    if (texts) {
      const strings = values.map((v) => (v == null ? "" : v));
      const ranks = ranksOf(key, new Set(strings));
      order = strings.map((s) => ranks.get(s));
    } else {
      order = values.map(num);
    }
    const at = rows.map((_, i) => i).sort((i, j) => (order[i] - order[j]) * dir);
    const was = rows.slice();
    for (let i = 0; i < at.length; i++) rows[i] = was[at[i]];
    return rows;
  }
  const lower = (v) => (v == null ? "" : String(v)).toLowerCase();
  function matches(p) {
    const q = lower(st.q);
    return !q || lower(p.name).includes(q) || String(p.pid).includes(q) || lower(p.user).includes(q) || lower(p.cmd).includes(q);
  }
  const totalMemory = () => num(obj(st.snap?.memory).total) || 1;
  const windowList = () => (st.appPids && st.appPids.size > 0 ? st.appPids : null);
  const gpuKnown = () => st.gpus.length > 0;
  const gpuShare = (pid) => st.gpuProcs.get(String(pid)) ?? 0;
  const diskText = (bps) => nf(num(bps) / 1048576, 1) + " " + t("units")[2] + t("perSec");
  const heat = (v) => Math.min(0.62, Math.max(0, num(v)) * 0.62).toFixed(3);

  // Table rows are described, not built: a row is {id, key, cls, cells} and a
  // cell either {v, f, cls, heat, inner, title, span} (the text is v, or f(v);
  // inner puts it in a span of that class; heat tints it) or {sig, make} for a
  // cell of several elements, made again only when sig changes. fillTable
  // keeps each row's element by id across renders and touches only what
  // changed, so a sample of thousands of processes costs little.
  const cell = (v, f, cls) => ({ v, f, cls });
  // A number cell, tinted when h is given.
  const numCell = (v, f, h) => ({ v, f, cls: h === undefined ? "num" : "num heat", heat: h });
  const spanCell = (inner, v, title) => ({ v, inner, title });
  const made = (sig, make) => ({ sig, make });
  const statusKey = (status) => (typeof status === "string" && own(S.en, "st_" + status) ? status : "other");
  const statusText = (status) => t("st_" + statusKey(status));
  function statusCell(status) {
    const s = statusKey(status);
    return cell(s, statusText, s === "running" ? "stat-run" : s === "zombie" || s === "dead" ? "stat-bad" : "stat-stop");
  }
  const pct1 = (v) => pct(num(v), 1);
  const nfNum = (v) => nf(num(v));
  const optText = (v) => (v == null ? "" : String(v));
  function square(name, sat, light, drawing) {
    return el("span", { class: "sq", style: `background:hsl(${hue(name)},${sat}%,${light}%)` }, icon(drawing));
  }
  const row = (key, cls, cells) => ({ id: key, key, cls, cells });
  const plainRow = (id, cells) => ({ id: "#r:" + id, key: null, cls: null, cells });
  const wideRow = (id, text, span, cls) => ({ id: "#w:" + id, key: null, cls: cls ?? "empty", cells: [{ v: text, span }] });
  function expander(key, shown) {
    return el("button", {
      type: "button", tabindex: "-1", class: st.open.has(key) ? "chev open" : "chev", style: shown ? null : "visibility:hidden",
      "data-toggle": key,
    }, icon("chev"));
  }

  function setAttr(node, name, value) {
    if (value == null) node.removeAttribute(name);
    else node.setAttribute(name, value);
  }
  // A table of thousands of rows holds few distinct figures, so each formatter
  // is asked once per value and table fill; the texts last one fill only, as
  // the language may change between fills.
  const shownTexts = new Map();
  function cellText(c) {
    if (!c.f) return optText(c.v);
    if (Object.is(c.v, -0)) return c.f(c.v);
    let texts = shownTexts.get(c.f);
    if (!texts) shownTexts.set(c.f, (texts = new Map()));
    let text = texts.get(c.v);
    if (text === undefined) texts.set(c.v, (text = c.f(c.v)));
    return text;
  }
  const heatStyle = (c) => (c.heat === undefined ? null : "--heat-a:" + heat(c.heat));
  // A cell's lasting frame (its class, span and inner span) as text, so rows of
  // the same frames are cloned from one prepared row rather than built node by
  // node; cells of several elements leave an empty place to be filled.
  const cellFrame = (c) => (c.make ? "*" : (c.cls ?? "") + "|" + (c.inner ?? "") + "|" + (c.span ?? ""));
  function frameCell(c) {
    const node = document.createElement("td");
    if (c.make) return node;
    if (c.cls != null) node.className = c.cls;
    if (c.span) node.setAttribute("colspan", String(c.span));
    const text = document.createTextNode("");
    if (c.inner) {
      const span = document.createElement("span");
      span.className = c.inner;
      span.appendChild(text);
      node.appendChild(span);
    } else {
      node.appendChild(text);
    }
    return node;
  }
  // Fills a framed cell (cloned or new) with what varies from row to row.
  function fillCell(node, c) {
    if (c.make) {
      const whole = c.make();
      node.replaceWith(whole);
      return { td: whole, text: null };
    }
    if (c.title != null) node.title = c.title;
    if (c.heat !== undefined) node.setAttribute("style", heatStyle(c));
    const text = c.inner ? node.firstChild.firstChild : node.firstChild;
    text.data = cellText(c);
    return { td: node, text };
  }
  const makeCell = (c) => fillCell(frameCell(c), c);
  // Brings one cell from the description was to c; answers the new parts.
  function patchCell(part, was, c) {
    if (c.make || was.make || c.inner !== was.inner || c.span !== was.span) {
      if (c.make && was.make && c.sig === was.sig) return part;
      const next = makeCell(c);
      part.td.replaceWith(next.td);
      return next;
    }
    if (c.v !== was.v || c.f !== was.f) {
      const text = cellText(c);
      if (text !== part.text.data) part.text.data = text;
    }
    if (c.cls !== was.cls) setAttr(part.td, "class", c.cls);
    if (c.title !== was.title) setAttr(part.td, "title", c.title);
    if (c.heat !== was.heat) setAttr(part.td, "style", heatStyle(c));
    return part;
  }
  function rowClass(r) {
    const classes = [r.cls, r.key !== null && r.key === st.sel ? "sel" : null].filter(Boolean).join(" ");
    return classes || null;
  }
  const rowFrames = new Map();
  function makeRow(r) {
    const frame = r.cells.map(cellFrame).join("\n");
    let model = rowFrames.get(frame);
    if (!model) {
      model = document.createElement("tr");
      for (const c of r.cells) model.appendChild(frameCell(c));
      rowFrames.set(frame, model);
    }
    const tr = model.cloneNode(true);
    if (r.key != null) tr.setAttribute("data-key", r.key);
    const cls = rowClass(r);
    if (cls != null) tr.className = cls;
    const parts = [];
    let td = tr.firstChild;
    for (const c of r.cells) {
      const next = td.nextSibling;
      parts.push(fillCell(td, c));
      td = next;
    }
    return { tr, cls, cells: r.cells, parts };
  }
  function patchRow(kept, r) {
    if (kept.cells.length !== r.cells.length) return makeRow(r);
    const cls = rowClass(r);
    if (cls !== kept.cls) setAttr(kept.tr, "class", cls);
    for (let i = 0; i < r.cells.length; i++) kept.parts[i] = patchCell(kept.parts[i], kept.cells[i], r.cells[i]);
    return { tr: kept.tr, cls, cells: r.cells, parts: kept.parts };
  }

  // Column heads: cols are {key, text, width, num, total}; a click sorts by the
  // column, first down for numbers and up for texts, then the other way. The
  // heads are made again only when they read differently. Rows that leave the
  // table (hidden by a search, say) are kept aside a while, so that they come
  // back without being made again; spareLimit bounds how many.
  const spareLimit = (shown) => 2 * Math.max(shown, st.procs.length) + 100;
  const bodies = new WeakMap();
  function makeHead(page, cols) {
    const [key, dir] = st.sort[page];
    const head = cols.map((c) => el("th", {
      class: c.num ? "num" : null, "data-sort": c.key,
      on: { click: () => {
        const [was, wasDir] = st.sort[page];
        st.sort[page] = [c.key, was === c.key ? -wasDir : c.num ? -1 : 1];
        store("sort", st.sort);
        render();
      } },
    }, c.total != null ? el("div", { class: "tot", text: c.total }) : null, el("span", { text: t(c.text) }),
    key === c.key ? el("span", { class: "arrow", text: dir > 0 ? "▲" : "▼" }) : null));
    const widths = el("colgroup", null, cols.map((c) => el("col", { style: c.width ? `width:${c.width}px` : null })));
    return [widths, el("thead", null, el("tr", null, head))];
  }
  function fillTable(table, page, cols, rows) {
    const headSig = JSON.stringify([L, page, st.sort[page], cols]);
    let body = bodies.get(table);
    if (!body || body.lang !== L) {
      body = { lang: L, headSig, tbody: el("tbody"), rows: new Map(), spare: new Map() };
      bodies.set(table, body);
      table.replaceChildren(...makeHead(page, cols), body.tbody);
    } else if (body.headSig !== headSig) {
      body.headSig = headSig;
      const [widths, thead] = makeHead(page, cols);
      table.querySelector("colgroup").replaceWith(widths);
      table.querySelector("thead").replaceWith(thead);
    }
    const next = new Map();
    const order = [];
    shownTexts.clear();
    for (const r of rows) {
      let id = r.id;
      for (let n = 1; next.has(id); n++) id = r.id + "#" + n;
      const kept = body.rows.get(id) ?? body.spare.get(id);
      const done = kept ? patchRow(kept, r) : makeRow(r);
      if (kept && done.tr !== kept.tr) kept.tr.replaceWith(done.tr);
      body.spare.delete(id);
      next.set(id, done);
      order.push(done.tr);
    }
    const leaving = [...body.rows].filter(([id]) => !next.has(id));
    if (leaving.length === body.rows.size) body.tbody.textContent = "";
    else for (const [, kept] of leaving) kept.tr.remove();
    if (body.spare.size + leaving.length > spareLimit(next.size)) body.spare.clear();
    for (const [id, kept] of leaving) body.spare.set(id, kept);
    body.rows = next;
    shownTexts.clear();
    placeRows(body.tbody, order);
  }
  // Puts the rows in order, moving as few as it can: the rows already in
  // order among themselves (the longest such run) stay where they are.
  function placeRows(tbody, order) {
    const was = new Map();
    let i = 0;
    for (let tr = tbody.firstChild; tr; tr = tr.nextSibling) was.set(tr, i++);
    const stay = new Set(longestRising(order.map((tr) => was.get(tr) ?? -1)).map((k) => order[k]));
    let fresh = document.createDocumentFragment();
    for (const tr of order) {
      if (!stay.has(tr)) {
        fresh.appendChild(tr);
      } else if (fresh.firstChild) {
        tbody.insertBefore(fresh, tr);
        fresh = document.createDocumentFragment();
      }
    }
    tbody.appendChild(fresh);
  }
  // The indexes of a longest strictly rising run of the values that are not
  // negative, found by patience sorting.
  function longestRising(values) {
    const tails = [];
    const back = new Array(values.length).fill(-1);
    values.forEach((v, k) => {
      if (v < 0) return;
      let lo = 0;
      let hi = tails.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (values[tails[mid]] < v) lo = mid + 1;
        else hi = mid;
      }
      if (lo > 0) back[k] = tails[lo - 1];
      tails[lo] = k;
    });
    const run = [];
    for (let k = tails.at(-1) ?? -1; k >= 0; k = back[k]) run.push(k);
    return run.reverse();
  }
  function headTotals() {
    const cpu = obj(st.snap.cpu);
    const memory = obj(st.snap.memory);
    const disk = st.diskRate ? st.diskRate.r + st.diskRate.w : 0;
    const util = st.gpus.reduce((top, g) => Math.max(top, num(g.util)), 0);
    return {
      cpu: pct(num(cpu.usage)),
      mem: pct((num(memory.used) / (num(memory.total) || 1)) * 100),
      disk: rate(disk),
      gpu: gpuKnown() ? pct(util) : t("na"),
    };
  }

  // Processes: one group per section and name, in sections by window list or owner.
  function buildGroups() {
    const windowed = windowList();
    const groups = new Map();
    for (const p of st.procs) {
      if (!matches(p)) continue;
      const name = String(p.name ?? "");
      const sec = st.me != null && p.user === st.me ? "a" : "b";
      const id = sec + ":" + name;
      let g = groups.get(id);
      if (!g) {
        g = { key: "g:" + id, sec, name, cpu: 0, mem: 0, disk: 0, gpu: 0, pids: [], kids: [], status: p.status, app: false };
        groups.set(id, g);
      }
      g.cpu += num(p.cpu);
      g.mem += num(p.mem);
      g.disk += p.rdps + p.wrps;
      g.gpu = Math.min(100, g.gpu + gpuShare(p.pid));
      g.pids.push(p.pid);
      g.kids.push(p);
      if (p.status === "running") g.status = "running";
      if (windowed && windowed.has(p.pid)) g.app = true;
    }
    st.groups = groups;
    return [...groups.values()];
  }
  function renderProcesses() {
    if (!st.snap) return;
    const total = totalMemory();
    const gpu = gpuKnown();
    const groups = sortBy(buildGroups(), ...st.sort.processes);
    const totals = headTotals();
    const cols = [
      { key: "name", text: "name" },
      { key: "status", text: "status", width: 150 },
      { key: "cpu", text: "cpu", width: 100, num: true, total: totals.cpu },
      { key: "mem", text: "memory", width: 120, num: true, total: totals.mem },
      { key: "disk", text: "disk", width: 120, num: true, total: totals.disk },
      { key: "gpu", text: "gpu", width: 100, num: true, total: totals.gpu },
    ];
    const windowed = windowList();
    const sections = windowed
      ? [["apps", (g) => g.app], ["background", (g) => !g.app && g.sec === "a"], ["winproc", (g) => !g.app && g.sec === "b"]]
      : [["yours", (g) => g.sec === "a"], ["system", (g) => g.sec === "b"]];
    const rows = [];
    for (const [text, belongs] of sections) {
      const members = groups.filter(belongs);
      if (!members.length) continue;
      rows.push(wideRow("sec:" + text, t(text) + " (" + nf(members.length) + ")", 6, "sec"));
      for (const g of members) {
        const several = g.pids.length > 1;
        const open = several && st.open.has(g.key);
        rows.push(row(g.key, "grp", [
          made(JSON.stringify([g.name, several && g.pids.length, open]), () => el("td", { title: g.name },
            expander(g.key, several), square(g.name, 55, 45, "app"), el("span", { class: "iso", text: g.name }),
            several ? el("span", { class: "muted", text: " (" + nf(g.pids.length) + ")" }) : null)),
          several ? cell("") : statusCell(g.status),
          numCell(g.cpu, pct1, g.cpu / 100),
          numCell(g.mem, mb, (g.mem / total) * 4),
          numCell(g.disk, diskText, g.disk / (50 * 1048576)),
          numCell(gpu ? g.gpu : "", gpu ? pct1 : null, g.gpu / 100),
        ]));
        if (!open) continue;
        for (const p of sortBy(g.kids.slice(), "cpu", -1)) {
          const cmd = String(p.cmd ?? "");
          rows.push(row("p:" + p.pid, "member", [
            { v: cmd || String(p.name ?? ""), inner: "mono", title: cmd },
            statusCell(p.status),
            numCell(num(p.cpu), pct1, num(p.cpu) / 100),
            numCell(p.mem, mb, (num(p.mem) / total) * 4),
            numCell(p.rdps + p.wrps, diskText),
            numCell(gpu ? gpuShare(p.pid) : "", gpu ? pct1 : null),
          ]));
        }
      }
    }
    if (!rows.length) rows.push(wideRow("none", t("noRows"), 6));
    fillTable($("tProc"), "processes", cols, rows);
  }

  function renderDetails() {
    if (!st.snap) return;
    const total = totalMemory();
    const cols = [
      { key: "name", text: "name", width: 200 },
      { key: "pid", text: "pid", width: 80, num: true },
      { key: "status", text: "status", width: 110 },
      { key: "user", text: "user", width: 120 },
      { key: "cpu", text: "cpu", width: 80, num: true },
      { key: "mem", text: "memory", width: 110, num: true },
      { key: "vmem", text: "vmem", width: 120, num: true },
      { key: "rdps", text: "read", width: 100, num: true },
      { key: "wrps", text: "write", width: 100, num: true },
      { key: "start", text: "started", width: 170 },
      { key: "cmd", text: "cmd" },
    ];
    const procs = sortBy(st.procs.filter(matches), ...st.sort.details);
    const rows = procs.map((p) => {
      const name = String(p.name ?? "");
      const cmd = String(p.cmd ?? "");
      return row("p:" + p.pid, null, [
        spanCell("iso", name, p.exe ? String(p.exe) : name),
        numCell(p.pid, nfNum),
        statusCell(p.status),
        cell(p.user == null ? t("none") : String(p.user)),
        numCell(num(p.cpu), pct1, num(p.cpu) / 100),
        numCell(p.mem, mb, (num(p.mem) / total) * 4),
        numCell(p.vmem, mb),
        numCell(p.rdps, rate),
        numCell(p.wrps, rate),
        cell(p.start, when),
        spanCell("mono", cmd, cmd),
      ]);
    });
    if (!rows.length) rows.push(wideRow("none", t("noRows"), 11));
    fillTable($("tDetails"), "details", cols, rows);
  }

  const USER_MEMBERS = 400;
  function buildUserGroups() {
    const users = new Map();
    for (const p of st.procs) {
      if (!matches(p)) continue;
      const name = p.user == null ? t("none") : String(p.user);
      let u = users.get(name);
      if (!u) users.set(name, (u = { key: "u:" + name, name, count: 0, cpu: 0, mem: 0, disk: 0, pids: [], kids: [] }));
      u.count++;
      u.cpu += num(p.cpu);
      u.mem += num(p.mem);
      u.disk += p.rdps + p.wrps;
      u.pids.push(p.pid);
      u.kids.push(p);
    }
    st.userGroups = users;
    return [...users.values()];
  }
  function renderUsers() {
    if (!st.snap) return;
    const total = totalMemory();
    const totals = headTotals();
    const cols = [
      { key: "name", text: "user" },
      { key: "count", text: "count", width: 130, num: true },
      { key: "cpu", text: "cpu", width: 120, num: true, total: totals.cpu },
      { key: "mem", text: "memory", width: 140, num: true, total: totals.mem },
      { key: "disk", text: "disk", width: 140, num: true },
    ];
    const rows = [];
    for (const u of sortBy(buildUserGroups(), ...st.sort.users)) {
      const open = st.open.has(u.key);
      const mine = u.name === st.me;
      rows.push(row(u.key, "grp", [
        made(JSON.stringify([u.name, open, mine]), () => el("td", { title: u.name },
          expander(u.key, true), square(u.name, 45, 42, "users"), el("span", { class: "iso", text: u.name }),
          mine ? el("span", { class: "muted", text: " (" + t("yours") + ")" }) : null)),
        numCell(u.count, nf),
        numCell(u.cpu, pct1, u.cpu / 100),
        numCell(u.mem, mb, (u.mem / total) * 2),
        numCell(u.disk, rate),
      ]));
      if (!open) continue;
      for (const p of sortBy(u.kids.slice(), "cpu", -1).slice(0, USER_MEMBERS)) {
        const name = String(p.name ?? "");
        rows.push(row("p:" + p.pid, "member", [
          made(JSON.stringify([name, p.pid]), () => el("td", null,
            el("span", { class: "iso", text: name }), el("span", { class: "muted", text: " " + nf(num(p.pid)) }))),
          cell(""),
          numCell(num(p.cpu), pct1),
          numCell(p.mem, mb),
          numCell(p.rdps + p.wrps, rate),
        ]));
      }
    }
    if (!rows.length) rows.push(wideRow("none", t("noRows"), 5));
    fillTable($("tUsers"), "users", cols, rows);
  }

  function renderHistory() {
    $("histSince").textContent = t("since", { d: when(st.usage ? st.usage.since : Math.floor(Date.now() / 1000)) });
    const cols = [
      { key: "name", text: "name" },
      { key: "cpu", text: "cpuTime", width: 160, num: true },
      { key: "read", text: "readTotal", width: 160, num: true },
      { key: "write", text: "writeTotal", width: 160, num: true },
    ];
    const q = lower(st.q);
    const apps = st.usage ? [...st.usage.apps].map(([name, e]) => ({ name, ...e })) : [];
    const shown = sortBy(apps.filter((a) => a.cpu >= 1 && lower(a.name).includes(q)), ...st.sort.history);
    const rows = shown.map((a) => plainRow(a.name, [
      made(a.name, () => el("td", { title: a.name }, square(a.name, 55, 45, "app"), el("span", { class: "iso", text: a.name }))),
      numCell(a.cpu, dur),
      numCell(a.read, bytes),
      numCell(a.write, bytes),
    ]));
    if (!rows.length) rows.push(wideRow("none", t("noRows"), 4));
    fillTable($("tHistory"), "history", cols, rows);
  }
  function clearHistory() {
    st.usage = { since: Math.floor(Date.now() / 1000), apps: new Map() };
    saveUsage();
    render();
  }

  // The service and start-up lists are read once per load and again on Refresh;
  // only the answer to the latest request is kept.
  const listRequests = { services: 0, startup: 0 };
  const listsLoading = new Set();
  function toList(v) {
    if (Array.isArray(v)) return v.filter(isObj);
    return isObj(v) ? [v] : [];
  }
  function loadList(name) {
    const n = ++listRequests[name];
    listsLoading.add(name);
    render();
    call("sysmon_" + name).then((answer) => toList(obj(answer)[name]), () => []).then((rows) => {
      if (n !== listRequests[name]) return;
      st[name] = rows;
      listsLoading.delete(name);
      render();
    });
  }
  const str = (v) => (v == null ? "" : String(v));
  function serviceState(status) {
    const s = lower(status);
    if (s.startsWith("running") || s.startsWith("active")) return "running";
    if (["stopped", "inactive", "dead", "failed", "exited"].some((w) => s.includes(w))) return "stopped";
    return "other";
  }
  function startKind(type) {
    const s = lower(type);
    if (s.includes("auto")) return t("auto");
    if (s.includes("manual")) return t("manual");
    if (s.includes("disabled") || s.includes("masked")) return t("disabled");
    return str(type) || t("none");
  }
  function renderServices() {
    const table = $("tServices");
    const cols = [
      { key: "name", text: "name", width: 260 },
      { key: "desc", text: "desc" },
      { key: "state", text: "status", width: 150 },
      { key: "start", text: "startType", width: 150 },
    ];
    if (listsLoading.has("services") || st.services === null) {
      fillTable(table, "services", cols, [wideRow("loading", t("loading"), 4)]);
      return;
    }
    const q = lower(st.q);
    const entries = st.services.map((e) => ({
      name: str(e.Name), desc: str(e.DisplayName), status: str(e.Status), state: serviceState(e.Status), start: startKind(e.StartType),
    }));
    const shown = sortBy(entries.filter((e) => lower(e.name + " " + e.desc).includes(q)), ...st.sort.services);
    const rows = shown.map((e) => plainRow(e.name, [
      spanCell("mono", e.name, e.name),
      spanCell("iso", e.desc, e.desc),
      { v: t("sv_" + e.state), cls: e.state === "running" ? "stat-run" : "stat-stop", title: e.status },
      cell(e.start),
    ]));
    if (!rows.length) rows.push(wideRow("none", t(entries.length ? "noRows" : "services_none"), 4));
    fillTable(table, "services", cols, rows);
  }
  function renderStartup() {
    const table = $("tStartup");
    const cols = [
      { key: "name", text: "name", width: 240 },
      { key: "command", text: "command" },
      { key: "location", text: "location", width: 260 },
      { key: "enabled", text: "state", width: 120 },
    ];
    if (listsLoading.has("startup") || st.startup === null) {
      fillTable(table, "startup", cols, [wideRow("loading", t("loading"), 4)]);
      return;
    }
    const q = lower(st.q);
    const entries = st.startup.map((e) => ({
      name: str(e.Name), command: str(e.Command), location: str(e.Location), enabled: e.Enabled === false ? 0 : 1,
    }));
    const shown = sortBy(entries.filter((e) => lower(e.name + " " + e.command).includes(q)), ...st.sort.startup);
    const rows = shown.map((e) => plainRow(e.name, [
      spanCell("iso", e.name, e.name),
      spanCell("mono", e.command, e.command),
      spanCell("mono", e.location, e.location),
      e.enabled ? cell(t("on"), null, "stat-run") : cell(t("off"), null, "stat-stop"),
    ]));
    if (!rows.length) rows.push(wideRow("none", t("startup_none"), 4));
    fillTable(table, "startup", cols, rows);
  }

  // Selection: what a row key stands for in the last grouping.
  function selPids() {
    const key = st.sel;
    if (typeof key !== "string") return [];
    const rest = key.slice(2);
    if (key.startsWith("p:")) return [Number(rest)];
    const group = key.startsWith("g:") ? st.groups.get(rest) : key.startsWith("u:") ? st.userGroups.get(rest) : null;
    return group ? group.pids.slice() : [];
  }
  const procById = (pid) => st.procs.find((p) => p.pid === pid) ?? null;
  function selName() {
    const key = st.sel ?? "";
    const rest = key.slice(2);
    if (key.startsWith("p:")) {
      const p = procById(Number(rest));
      return p ? String(p.name ?? "") : rest;
    }
    return key.startsWith("g:") ? rest.replace(/^[ab]:/, "") : rest;
  }
  const TABLES = { processes: "tProc", details: "tDetails", users: "tUsers", history: "tHistory", services: "tServices", startup: "tStartup" };
  function select(key) {
    st.sel = key;
    const id = TABLES[st.page];
    if (id) for (const tr of $(id).querySelectorAll("tr[data-key]")) tr.classList.toggle("sel", tr.dataset.key === key);
    buildCmdbar();
  }
  function moveSelection(by) {
    const id = TABLES[st.page];
    if (!id) return;
    const rows = [...$(id).querySelectorAll("tr[data-key]")];
    if (!rows.length) return;
    const at = rows.findIndex((tr) => tr.dataset.key === st.sel);
    const next = rows[Math.min(rows.length - 1, Math.max(0, (at < 0 ? -1 : at) + by))];
    select(next.dataset.key);
    next.scrollIntoView({ block: "nearest" });
  }
  function toggleOpen(key, open = !st.open.has(key)) {
    if (open) st.open.add(key);
    else st.open.delete(key);
    render();
    buildCmdbar();
  }
  function setAllOpen() {
    if (st.open.size) st.open.clear();
    else for (const g of st.groups.values()) if (g.pids.length > 1) st.open.add(g.key);
    render();
    buildCmdbar();
  }

  // Actions on the selected processes.
  function endProcesses(tree) {
    const pids = selPids();
    if (!pids.length) return;
    const body = tree ? t("confirmTreeBody") : pids.length > 1 ? t("confirmGroupBody", { c: nf(pids.length) }) : t("confirmEndBody");
    dialog([el("h2", { text: t("confirmEnd", { n: selName() }) }), el("p", { text: body })], [
      { text: t("cancel") },
      { text: t(tree ? "endTree" : "endTask"), primary: true, action: async () => {
        const answers = await Promise.all(pids.map((pid) => call("sysmon_kill", { pid, tree }).then((v) => num(obj(v).ended), () => 0)));
        const ended = answers.reduce((a, b) => a + b, 0);
        toast(ended > 0 ? t("ended", { n: nf(ended) }) : t("endFailed"));
        st.sel = null;
        buildCmdbar();
        render();
        tick();
      } },
    ]);
  }
  async function setPriority(level) {
    const pids = selPids();
    if (!pids.length) return;
    const done = await Promise.all(pids.map((pid) => call("sysmon_priority", { pid, level }).then(() => true, () => false)));
    toast(t(done.includes(true) ? "prioDone" : "prioFail"));
  }
  function efficiency() {
    if (!selPids().length) return;
    if (!st.opt.askEff) {
      setPriority("efficiency");
      return;
    }
    dialog([el("h2", { text: t("effAsk", { n: selName() }) }), el("p", { text: t("effBody") })], [
      { text: t("cancel") },
      { text: t("efficiency"), primary: true, action: () => setPriority("efficiency") },
    ]);
  }
  function runTask() {
    const input = el("input", { id: "runIn", type: "text", dir: "ltr", autocomplete: "off", spellcheck: "false" });
    dialog([el("h2", { text: t("runTask") }), el("p", { text: t("runHint") }), input], [
      { text: t("cancel") },
      { text: t("run"), primary: true, action: () => {
        call("sysmon_run", { cmd: input.value }).then(() => {
          if (st.opt.minimizeOnUse) call("tolvi_window_ctl", { op: "minimize" }).catch(() => {});
        }, (e) => toast(errorText(e)));
      } },
    ]);
    input.addEventListener("keydown", (e) => {
      if (e.key !== "Enter") return;
      e.preventDefault();
      $("dlg").querySelector(".foot .primary")?.click();
    });
    setTimeout(() => input.focus(), 30);
  }
  function properties() {
    const pids = selPids();
    const p = pids.length === 1 ? procById(pids[0]) : null;
    if (!p) return;
    const name = String(p.name ?? "");
    const cmd = String(p.cmd ?? "");
    let parent = t("none");
    if (p.ppid != null) {
      const up = procById(p.ppid);
      parent = String(p.ppid) + (up ? " (" + String(up.name ?? "") + ")" : "");
    }
    const facts = [
      ["pid", String(p.pid)],
      ["ppid", parent],
      ["status", statusText(p.status)],
      ["user", p.user == null ? t("none") : String(p.user)],
      ["cpu", pct(num(p.cpu), 1)],
      ["memory", mb(p.mem)],
      ["vmem", mb(p.vmem)],
      ["started", when(p.start)],
      ["runtime", dur(p.run)],
      ["path", p.exe ? String(p.exe) : t("none")],
      ["cmd", cmd || t("none")],
    ];
    dialog([
      el("h2", { class: "iso", text: name }),
      el("dl", { class: "facts" }, facts.flatMap(([k, v]) => [el("dt", { text: t(k) }), el("dd", { class: k === "path" || k === "cmd" ? "mono" : null, text: v })])),
    ], [
      { text: t("copyCmd"), action: () => copyText(cmd || name) },
      { text: t("close"), primary: true },
    ], true);
  }
  function copyText(value) {
    const fallback = () => {
      const area = el("textarea", { class: "offscreen" });
      area.value = value;
      document.body.append(area);
      area.select();
      try {
        document.execCommand("copy");
        toast(t("copied"));
      } catch {
        // Nothing more can be done without a clipboard.
      } finally {
        area.remove();
      }
    };
    if (navigator.clipboard && typeof navigator.clipboard.writeText === "function") {
      navigator.clipboard.writeText(value).then(() => toast(t("copied")), fallback);
    } else {
      fallback();
    }
  }

  // Context menu for the selected row, kept 6 px inside the window.
  function openMenu(x, y) {
    const pids = selPids();
    const one = pids.length === 1;
    const p = one ? procById(pids[0]) : null;
    const item = (drawing, label, run) => el("button", {
      type: "button", class: "mi", on: { click: () => { hideMenu(); run(); } },
    }, icon(drawing), el("span", { text: label }));
    const sep = () => el("div", { class: "sep" });
    const prio = (level) => item("performance", t("prio") + ": " + t("prio_" + level), () => setPriority(level));
    const menu = $("ctx");
    const items = [
      item("end", t("endTask"), () => endProcesses(false)),
      one ? item("tree", t("endTree"), () => endProcesses(true)) : null,
      sep(),
      item("copy", t("copyName"), () => copyText(selName())),
      one ? item("copy", t("copyPid"), () => copyText(String(pids[0]))) : null,
      p && p.cmd ? item("copy", t("copyCmd"), () => copyText(String(p.cmd))) : null,
      sep(),
      item("leaf", t("efficiency"), efficiency),
      prio("low"),
      prio("normal"),
      prio("high"),
      one ? sep() : null,
      one ? item("info", t("props"), properties) : null,
    ];
    menu.replaceChildren(...items.filter(Boolean));
    menu.hidden = false;
    menu.style.left = "0px";
    menu.style.top = "0px";
    const box = menu.getBoundingClientRect();
    menu.style.left = Math.max(0, Math.min(x, innerWidth - box.width - 6)) + "px";
    menu.style.top = Math.max(0, Math.min(y, innerHeight - box.height - 6)) + "px";
  }
  function hideMenu() {
    $("ctx").hidden = true;
  }

  // Command bar of every page but Settings, before Refresh and Pause.
  function tableCommands(page) {
    const count = selPids().length;
    const on = (...pages) => pages.includes(page);
    const items = [{ id: "runTask", icon: "run", text: "runTask", run: runTask }];
    if (on("processes", "details")) items.push({ id: "efficiency", icon: "leaf", text: "efficiency", disabled: count === 0, run: efficiency });
    if (on("history")) items.push({ id: "clearHistory", icon: "end", text: "clearHistory", run: clearHistory });
    if (on("processes", "details", "users")) items.push({ id: "endTask", icon: "end", text: "endTask", danger: true, disabled: count === 0, run: () => endProcesses(false) });
    if (on("processes", "details")) items.push({ id: "endTree", icon: "tree", text: "endTree", disabled: count !== 1, run: () => endProcesses(true) });
    if (on("processes", "details", "users")) items.push({ id: "props", icon: "info", text: "props", disabled: count !== 1, run: properties });
    if (on("processes")) {
      const any = st.open.size > 0;
      items.push({ id: "expand", icon: any ? "collapse" : "expand", text: any ? "collapseAll" : "expandAll", run: setAllOpen });
    }
    return items;
  }

  // Clicks on rows are taken by each table once, so rows can be rebuilt freely.
  function bindTable(id) {
    const table = $(id);
    const keyed = (e) => e.target.closest("tr[data-key]");
    table.addEventListener("click", (e) => {
      const toggle = e.target.closest("[data-toggle]");
      const tr = keyed(e);
      if (!tr) return;
      select(tr.dataset.key);
      if (toggle) toggleOpen(toggle.dataset.toggle);
    });
    table.addEventListener("dblclick", (e) => {
      const tr = keyed(e);
      if (!tr || e.target.closest("[data-toggle]")) return;
      const chev = tr.querySelector("[data-toggle]");
      if (chev && chev.style.visibility !== "hidden") toggleOpen(chev.dataset.toggle);
      else if (tr.dataset.key.startsWith("p:") || selPids().length === 1) properties();
    });
    table.addEventListener("contextmenu", (e) => {
      const tr = keyed(e);
      if (!tr) return;
      e.preventDefault();
      select(tr.dataset.key);
      openMenu(e.clientX, e.clientY);
    });
  }
  function tableKeys(e) {
    if (e.key === "Delete") {
      if (!selPids().length) return false;
      endProcesses(e.shiftKey);
    } else if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      moveSelection(e.key === "ArrowDown" ? 1 : -1);
    } else if (e.key === "ArrowRight" || e.key === "ArrowLeft") {
      const key = st.sel ?? "";
      if (!key.startsWith("g:") && !key.startsWith("u:")) return false;
      toggleOpen(key, (e.key === "ArrowRight") === (document.documentElement.dir !== "rtl"));
    } else {
      return false;
    }
    return true;
  }

  const tablePage = (page, draw, more) => ({ render: draw, commands: () => tableCommands(page), ...more });
  views.processes = tablePage("processes", renderProcesses);
  views.details = tablePage("details", renderDetails);
  views.users = tablePage("users", renderUsers);
  views.history = tablePage("history", renderHistory);
  for (const [name, draw] of [["services", renderServices], ["startup", renderStartup]]) {
    views[name] = tablePage(name, draw, {
      enter: () => { if (st[name] === null && !listsLoading.has(name)) loadList(name); },
      refresh: () => loadList(name),
    });
  }

  // Performance page: one tile per resource with a small chart, and the
  // selected tile's detail area.
  const NET_SKIP = ["lo", "veth", "docker", "br-", "virbr", "vnet", "cni", "flannel", "kube", "tap"];
  const ENGINE_ORDER = ["3D", "Copy", "VideoDecode", "VideoProcessing", "VideoEncode", "Compute"];
  const VOLUME_SKIP = ["/snap", "/boot/efi", "/var/lib/docker"];

  function niceMax(v) {
    if (!(v > 0)) return 1024;
    let p = 10 ** Math.floor(Math.log10(v));
    if (v / p >= 10) p *= 10;
    else if (v / p < 1) p /= 10;
    const m = v / p;
    return p * (m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10);
  }
  const firstChar = (s) => Array.from(s)[0] ?? "";
  const deg = (v) => nf(num(v)) + t("deg");
  function realInterfaces(networks) {
    const real = list(networks).filter(isObj).filter((n) => {
      const name = lower(n.name);
      return n.virtual !== true && !NET_SKIP.some((w) => name.startsWith(w)) && !name.includes("loopback");
    });
    return sortBy(real, "", -1, (n) => num(n.rx_total) + num(n.tx_total)).slice(0, 8);
  }
  function gpuSub(g) {
    const util = g.util == null ? t("na") : pct(num(g.util));
    return str(g.name) + " · " + util + (g.temp == null ? "" : " (" + deg(g.temp) + ")");
  }
  function buildTiles() {
    const snap = st.snap;
    const cpu = obj(snap.cpu);
    const memory = obj(snap.memory);
    const h = st.hist;
    const used = num(memory.used);
    const total = num(memory.total);
    const rates = st.diskRate ?? { r: 0, w: 0 };
    const tiles = [
      { id: "cpu", colour: "--cpu", name: t("cpu"), sub: pct(num(cpu.usage)) + "  " + nf(num(cpu.mhz) / 1000, 2) + " " + t("ghz"),
        series: [{ values: h.cpu }], max: 100 },
      { id: "mem", colour: "--mem", name: t("memory"), sub: bytes(used) + " / " + bytes(total) + " (" + pct((used / (total || 1)) * 100) + ")",
        series: [{ values: h.mem }], max: 100 },
      { id: "disk", colour: "--disk", name: t("disk"), sub: t("read") + " " + rate(rates.r) + " · " + t("write") + " " + rate(rates.w),
        series: [{ values: h.diskR }, { values: h.diskW, dashed: true, unfilled: true }], max: niceMax(Math.max(...h.diskR, ...h.diskW, 1)) },
    ];
    for (const n of realInterfaces(snap.networks)) {
      const name = str(n.name);
      const series = h.net.get(name) ?? { rx: [], tx: [] };
      tiles.push({
        id: "net:" + name, colour: "--net", name: t("network"), net: n,
        sub: name + " · " + firstChar(t("send")) + " " + bits(n.tx_per_s) + " " + firstChar(t("receive")) + " " + bits(n.rx_per_s),
        series: [{ values: series.rx }, { values: series.tx, dashed: true, unfilled: true }], max: niceMax(Math.max(...series.rx, ...series.tx, 1)),
      });
    }
    st.gpus.forEach((g, i) => {
      const id = str(g.id);
      tiles.push({ id: "gpu:" + id, colour: "--gpu", name: t("gpu") + " " + nf(i), sub: gpuSub(g), gpu: g,
        series: [{ values: st.hist.gpu.get(id)?.util ?? [] }], max: 100 });
    });
    if (list(snap.temps).length) {
      tiles.push({ id: "temp", colour: "--temp", name: t("temps"), sub: t("hottest") + " " + deg(h.temp.at(-1) ?? 0),
        series: [{ values: h.temp }], max: 110 });
    }
    return tiles;
  }

  // Draws series of values on a canvas at the device's pixel ratio; the newest
  // value sits at the end edge, which is the left one in right-to-left.
  function draw(canvas, series, max, grid, colour) {
    const r = window.devicePixelRatio || 1;
    const w = Math.max(10, Math.round(canvas.clientWidth * r));
    const h = Math.max(10, Math.round(canvas.clientHeight * r));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    const g = canvas.getContext("2d");
    g.clearRect(0, 0, w, h);
    const css = getComputedStyle(document.documentElement);
    if (grid) {
      g.strokeStyle = css.getPropertyValue("--chart-grid").trim();
      g.lineWidth = 1;
      g.setLineDash([]);
      g.beginPath();
      for (let i = 1; i < 10; i++) {
        const y = Math.round((h * i) / 10) + 0.5;
        g.moveTo(0, y);
        g.lineTo(w, y);
      }
      for (let i = 1; i < 20; i++) {
        const x = Math.round((w * i) / 20) + 0.5;
        g.moveTo(x, 0);
        g.lineTo(x, h);
      }
      g.stroke();
    }
    const rtl = document.documentElement.dir === "rtl";
    const step = w / 59;
    const top = max > 0 ? max : 1;
    g.strokeStyle = g.fillStyle = css.getPropertyValue(colour).trim();
    for (const s of series) {
      const n = s.values.length;
      if (!n) continue;
      const points = s.values.map((v, i) => {
        const x = w - (n - 1 - i) * step;
        return [rtl ? w - x : x, h - Math.min(1, Math.max(0, num(v) / top)) * (h - 2 * r) - r];
      });
      const trace = () => {
        g.beginPath();
        points.forEach(([x, y], i) => (i ? g.lineTo(x, y) : g.moveTo(x, y)));
      };
      if (!s.unfilled) {
        trace();
        g.lineTo(points.at(-1)[0], h);
        g.lineTo(points[0][0], h);
        g.closePath();
        g.globalAlpha = 0.16;
        g.fill();
        g.globalAlpha = 1;
      }
      trace();
      g.lineWidth = 1.5 * r;
      g.setLineDash(s.dashed ? [4 * r, 3 * r] : []);
      g.stroke();
    }
  }

  // What the page last built, so a render rebuilds only what changed.
  const perf = { tiles: "", mode: "", tile: null, sub: null, charts: [], bodyNode: null, body: "" };
  function renderPerformance() {
    if (!st.snap) return;
    const tiles = buildTiles();
    // A missing tile shows the CPU one without forgetting the choice: the GPU
    // figures arrive after the first sample, so a chosen GPU tile comes back.
    const shown = tiles.find((x) => x.id === st.perfSel) ?? tiles[0];
    const box = $("perfList");
    const ids = tiles.map((x) => x.id).join("\n") + "\n" + L;
    if (ids !== perf.tiles) {
      perf.tiles = ids;
      box.replaceChildren(...tiles.map((x) => el("button", {
        type: "button", class: "tile", "data-perf": x.id, style: `--tile:var(${x.colour})`,
        on: { click: () => {
          st.perfSel = x.id;
          store("perfSel", x.id);
          render();
        } },
      }, el("canvas", { width: "78", height: "46" }), el("div", { class: "tinfo" }, el("div", { class: "tname", text: x.name }), el("div", { class: "tsub" })))));
    }
    tiles.forEach((x, i) => {
      const button = box.children[i];
      button.classList.toggle("on", x === shown);
      button.querySelector(".tsub").textContent = x.sub;
      draw(button.querySelector("canvas"), x.series, x.max, false, x.colour);
    });
    renderDetail(shown);
  }

  function labelLine(start, end) {
    return el("div", { class: "cline" }, el("span", { text: start }), el("span", { class: "cend", text: end }));
  }
  function legend(first, second) {
    return el("div", { class: "legend" },
      el("span", { class: "swatch" }), el("span", { text: t(first) }),
      el("span", { class: "swatch faint" }), el("span", { text: t(second) + " (- -)" }));
  }
  function engineNames(g) {
    const names = Object.keys(obj(g.engines));
    const known = ENGINE_ORDER.filter((n) => names.includes(n));
    return [...known, ...names.filter((n) => !ENGINE_ORDER.includes(n))].slice(0, 4);
  }
  const hasText = (key) => own(S[L], key) || own(S.en, key);
  // Builds the detail structure for a mode; charts keep a way to find their
  // values and maximum, so later renders only redraw them.
  function buildDetail(tile) {
    const main = $("perfMain");
    const sub = el("span", { class: "dsub" });
    const charts = [];
    const chart = (cls, values, max, maxLabel) => {
      const canvas = el("canvas", { class: cls });
      charts.push({ canvas, values, max, maxLabel, colour: tile.colour });
      return canvas;
    };
    const blocks = [];
    if (tile.gpu) {
      const id = str(tile.gpu.id);
      const hist = () => st.hist.gpu.get(id);
      const engines = engineNames(tile.gpu).map((name) => el("div", null,
        labelLine(hasText("engine" + name) ? t("engine" + name) : name, t("pct100")),
        chart("chart engine", () => [{ values: hist()?.eng.get(name) ?? [] }], () => 100)));
      const memMax = () => num(perf.tile.gpu.ded_total) || num(perf.tile.gpu.shared_total) || 1;
      const memLabel = el("span", { class: "cend" });
      blocks.push(el("div", { class: "engines" }, engines),
        el("div", { class: "cline" }, el("span", { text: t(num(tile.gpu.ded_total) ? "dedicated" : "shared") }), memLabel),
        chart("chart gmem", () => [{ values: hist()?.mem ?? [] }], memMax, { node: memLabel, text: () => bytes(memMax()) }));
    } else if (tile.id === "cpu" && st.perCore) {
      blocks.push(labelLine(t("utilization") + " — " + t("perCore"), t("pct100")),
        el("div", { class: "cores" }, list(obj(st.snap.cpu).cores).map((_, i) =>
          chart("chart core", () => [{ values: st.hist.cores[i] ?? [] }], () => 100))));
    } else {
      const head = tile.id === "cpu" || tile.id === "mem" ? "utilization" : tile.id === "temp" ? "hottest" : "activity";
      const maxLabel = el("span", { class: "cend" });
      const maxText = () => {
        const m = perf.tile.max;
        if (tile.id === "cpu" || tile.id === "mem") return t("pct100");
        if (tile.id === "disk") return rate(m);
        if (tile.id === "temp") return deg(m);
        return bits(m);
      };
      blocks.push(el("div", { class: "cline" }, el("span", { text: t(head) }), maxLabel),
        chart("chart big", () => perf.tile.series, () => perf.tile.max, { node: maxLabel, text: maxText }),
        labelLine(t("secs60", { n: nf(60) }), t("zero")));
      if (tile.id === "disk") blocks.push(legend("read", "write"));
      if (tile.net) blocks.push(legend("receive", "send"));
    }
    const toggle = tile.id === "cpu"
      ? el("button", { type: "button", class: "btn", id: "perCoreToggle", text: t(st.perCore ? "overall" : "perCore"), on: { click: () => {
        st.perCore = !st.perCore;
        store("perCore", st.perCore);
        render();
      } } })
      : null;
    const body = el("div", { class: "pbody" });
    main.style.setProperty("--tile", `var(${tile.colour})`);
    main.replaceChildren(el("div", { class: "dhead" }, el("h2", { text: tile.name }), sub), ...blocks, toggle ?? "", body);
    Object.assign(perf, { sub, charts, bodyNode: body, body: "" });
  }
  function renderDetail(tile) {
    perf.tile = tile;
    const mode = tile.id + (tile.id === "cpu" && st.perCore ? ":cores" : "") + ":" + L;
    if (mode !== perf.mode) {
      perf.mode = mode;
      buildDetail(tile);
    }
    const snap = st.snap;
    perf.sub.textContent = tile.id === "cpu" ? str(obj(snap.cpu).brand)
      : tile.id === "mem" ? bytes(obj(snap.memory).total, true)
        : tile.net ? str(tile.net.name) : tile.gpu ? str(tile.gpu.name) : "";
    for (const c of perf.charts) {
      draw(c.canvas, c.values(), c.max(), true, c.colour);
      if (c.maxLabel) c.maxLabel.node.textContent = c.maxLabel.text();
    }
    const body = el("div", null, detailBody(tile));
    if (body.innerHTML !== perf.body) {
      perf.body = body.innerHTML;
      perf.bodyNode.replaceChildren(...body.childNodes);
    }
  }

  const figures = (items) => el("div", { class: "figs" }, items.map(([k, v]) => el("div", { class: "fig" },
    el("div", { class: "flabel", text: t(k) }), el("div", { class: "fval", text: v }))));
  const factList = (items) => el("dl", { class: "facts" }, items.flatMap(([k, v]) => [el("dt", { text: t(k) }), el("dd", { text: v })]));
  const bar = (share, digits, cls) => el("div", { class: "bar " + cls }, el("div", { class: "fill", style: `width:${share.toFixed(digits)}%` }));
  // A driver date is a calendar day, so it is read in local time: read as UTC
  // midnight it would show the day before west of Greenwich.
  function localDate(v) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(str(v));
    return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])).getTime() / 1000 : NaN;
  }
  function detailBody(tile) {
    const snap = st.snap;
    if (tile.id === "cpu") {
      const cpu = obj(snap.cpu);
      const os = obj(snap.os);
      const load = list(snap.load);
      const facts = [["cores", nf(num(cpu.physical))], ["logical", nf(num(cpu.logical))]];
      if (load.length && (num(load[0]) !== 0 || num(load[1]) !== 0)) facts.push(["load", load.map((v) => nf(num(v), 2)).join("  ")]);
      facts.push(["osName", str(os.long || os.name)], ["kernel", str(os.kernel)], ["host", str(os.host)], ["arch", str(os.arch)], ["bootTime", when(os.boot)]);
      return [figures([["utilization", pct(num(cpu.usage))], ["speed", nf(num(cpu.mhz) / 1000, 2) + " " + t("ghz")],
        ["processes", nf(num(snap.processes))], ["uptime", dur(os.uptime)]]), factList(facts)];
    }
    if (tile.id === "mem") {
      const m = obj(snap.memory);
      const share = (num(m.used) / (num(m.total) || 1)) * 100;
      return [el("div", { class: "cline" }, el("span", { text: t("composition") })), bar(share, 2, "composition"),
        figures([["inUse", bytes(m.used)], ["available", bytes(m.available)], ["total", bytes(m.total)], ["swap", bytes(m.swap_used) + " / " + bytes(m.swap_total)]])];
    }
    if (tile.id === "disk") {
      const rates = st.diskRate ?? { r: 0, w: 0 };
      const volumes = list(snap.disks).filter(isObj).filter((d) => num(d.total) > 0 && !VOLUME_SKIP.some((p) => str(d.mount).startsWith(p)));
      return [figures([["read", rate(rates.r)], ["write", rate(rates.w)]]), el("div", { class: "cline" }, el("span", { text: t("volumes") })),
        volumes.map((d) => el("div", { class: "vol" },
          el("div", { class: "cline" },
            el("span", null, el("span", { class: "iso", text: str(d.mount) }), " · " + str(d.fs) + (d.removable ? " · " + t("removable") : "")),
            el("span", { class: "cend", text: t("free") + " " + bytes(d.free) + " / " + bytes(d.total) })),
          bar(((num(d.total) - num(d.free)) / num(d.total)) * 100, 1, "volume")))];
    }
    if (tile.net) {
      const n = list(snap.networks).find((x) => isObj(x) && str(x.name) === str(tile.net.name)) ?? tile.net;
      return figures([["send", bits(n.tx_per_s)], ["receive", bits(n.rx_per_s)], ["sentTotal", bytes(n.tx_total)], ["recvTotal", bytes(n.rx_total)]]);
    }
    if (tile.gpu) {
      const g = tile.gpu;
      const figs = [["utilization", g.util == null ? t("na") : pct(num(g.util))]];
      if (num(g.ded_total)) figs.push(["dedicated", bytes(g.ded_used) + " / " + bytes(g.ded_total)]);
      if (num(g.shared_total)) figs.push(["shared", bytes(g.shared_used) + " / " + bytes(g.shared_total)]);
      figs.push(["temps", g.temp == null ? t("na") : deg(g.temp)]);
      const facts = [["driver", str(g.driver) || t("na")]];
      if (str(g.driver_date)) facts.push(["driverDate", when(localDate(g.driver_date))]);
      facts.push(["gpuLocation", str(g.location) || t("na")]);
      return [figures(figs), factList(facts)];
    }
    const sensors = sortBy(list(snap.temps).filter(isObj), "c", -1);
    return sensors.map((x) => {
      const critical = num(x.critical);
      return el("div", { class: "vol" },
        el("div", { class: "cline" }, el("span", { class: "iso", text: str(x.label) }),
          el("span", { class: "cend", text: deg(x.c) + (critical ? " · " + t("critical") + " " + deg(critical) : "") })),
        bar(Math.min(100, (num(x.c) / (critical || 100)) * 100), 1, "sensor"));
    });
  }
  views.performance = { render: renderPerformance, commands: () => tableCommands("performance") };

  // Sampling.
  function push(series, v) {
    series.push(v);
    if (series.length > HN) series.splice(0, series.length - HN);
  }
  function takeSample(snap, plist) {
    const now = performance.now();
    st.dt = st.snap ? Math.max(0.05, (now - st.lastAt) / 1000) : 1;
    st.lastAt = now;
    st.snap = obj(snap);
    const pl = obj(plist);
    st.procs = list(pl.processes).filter(isObj);
    st.self = num(pl.self);
    if (st.me == null) {
      const mine = st.procs.find((p) => p.pid === st.self);
      if (mine && typeof mine.user === "string") st.me = mine.user;
    }
    let r = 0;
    let w = 0;
    for (const p of st.procs) {
      p.rdps = num(p.read) / st.dt;
      p.wrps = num(p.written) / st.dt;
      r += p.rdps;
      w += p.wrps;
    }
    st.diskRate = { r, w };

    const h = st.hist;
    const cpu = obj(st.snap.cpu);
    const memory = obj(st.snap.memory);
    push(h.cpu, num(cpu.usage));
    push(h.mem, num(memory.total) ? (num(memory.used) / memory.total) * 100 : 0);
    push(h.diskR, r);
    push(h.diskW, w);
    list(cpu.cores).forEach((core, i) => {
      h.cores[i] ??= [];
      push(h.cores[i], num(obj(core).usage));
    });
    for (const n of list(st.snap.networks)) {
      const rec = obj(n);
      const name = String(rec.name ?? "");
      let series = h.net.get(name);
      if (!series) h.net.set(name, (series = { rx: [], tx: [] }));
      push(series.rx, num(rec.rx_per_s));
      push(series.tx, num(rec.tx_per_s));
    }
    push(h.temp, list(st.snap.temps).reduce((top, x) => Math.max(top, num(obj(x).c)), 0));
    countUsage();
  }
  function countUsage() {
    const now = Date.now();
    st.usage ??= { since: Math.floor(now / 1000), apps: new Map() };
    const n = num(obj(st.snap.cpu).logical) || 1;
    const windowed = st.appPids && st.appPids.size > 0 ? st.appPids : null;
    for (const p of st.procs) {
      if (!st.opt.histAll && windowed && !windowed.has(p.pid)) continue;
      const name = String(p.name ?? "");
      let e = st.usage.apps.get(name);
      if (!e) st.usage.apps.set(name, (e = { cpu: 0, read: 0, write: 0 }));
      e.cpu += (num(p.cpu) / 100) * n * st.dt;
      e.read += num(p.read);
      e.write += num(p.written);
    }
    if (st.usageSavedAt === null || now - st.usageSavedAt > USAGE_SAVE_EVERY) {
      st.usageSavedAt = now;
      saveUsage();
    }
  }
  function askGpus() {
    call("sysmon_gpus").then((answer) => {
      const v = obj(answer);
      st.gpus = list(v.gpus).filter(isObj);
      st.gpuProcs = new Map(Object.entries(obj(v.procs)).map(([pid, share]) => [pid, num(share)]));
      for (const gpu of st.gpus) {
        const id = String(gpu.id ?? "");
        let h = st.hist.gpu.get(id);
        if (!h) st.hist.gpu.set(id, (h = { util: [], mem: [], eng: new Map() }));
        push(h.util, num(gpu.util));
        push(h.mem, num(gpu.ded_total) ? num(gpu.ded_used) : num(gpu.shared_used));
        for (const [name, share] of Object.entries(obj(gpu.engines))) {
          let series = h.eng.get(name);
          if (!series) h.eng.set(name, (series = []));
          push(series, num(share));
        }
      }
    }, () => {});
  }
  function askAppWindows() {
    const now = Date.now();
    if (now - st.appsAt <= APP_WINDOWS_EVERY) return;
    st.appsAt = now;
    call("sysmon_app_windows").then((answer) => {
      st.appPids = new Set(list(obj(answer).pids).filter(Number.isFinite));
    }, () => {});
  }
  // One sample at a time: the timer, the visibility change, F5 and Refresh all
  // come here, and the in-flight mark is cleared whatever happens.
  async function tick() {
    if (st.busy) return;
    st.busy = true;
    try {
      let answers;
      try {
        answers = await Promise.all([call("sysmon_snapshot"), call("sysmon_processes")]);
      } catch (e) {
        toast(errorText(e));
        return;
      }
      takeSample(...answers);
      askGpus();
      askAppWindows();
      render();
    } catch (e) {
      console.error(e);
    } finally {
      st.busy = false;
    }
  }

  // Handlers.
  function bind() {
    $("railToggle").addEventListener("click", () => {
      st.mini = !st.mini;
      store("mini", st.mini);
      $("rail").classList.toggle("mini", st.mini);
    });
    const q = $("q");
    let qTimer = 0;
    q.addEventListener("input", () => {
      const v = q.value.trim();
      clearTimeout(qTimer);
      qTimer = setTimeout(() => {
        st.q = v;
        render();
      }, 120);
    });
    $("scrim").addEventListener("click", (e) => { if (e.target === e.currentTarget) closeDialog(); });
    document.addEventListener("click", (e) => { if (!$("ctx").contains(e.target)) hideMenu(); });
    for (const id of Object.values(TABLES)) bindTable(id);
    document.addEventListener("keydown", (e) => {
      const mod = e.ctrlKey || e.metaKey;
      const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
      if (key === "Escape") {
        hideMenu();
        closeDialog();
        if (document.activeElement === q) {
          q.value = "";
          clearTimeout(qTimer);
          st.q = "";
          render();
        }
        return;
      }
      if (!$("scrim").hidden) return;
      if (mod && key === "f") {
        e.preventDefault();
        q.focus();
        q.select();
      } else if (key === "F5" || (mod && key === "r")) {
        e.preventDefault();
        tick();
      } else if ((e.altKey || e.ctrlKey) && key === "n") {
        e.preventDefault();
        runTask();
      } else if (e.ctrlKey && key === "Tab") {
        e.preventDefault();
        step(e.shiftKey ? -1 : 1);
      } else if (!document.activeElement?.matches("input, select, textarea") && tableKeys(e)) {
        e.preventDefault();
      }
    });
    document.addEventListener("visibilitychange", () => { if (!document.hidden) tick(); });
    window.addEventListener("resize", () => { if (st.page === "performance") render(); });
    matchMedia("(prefers-color-scheme: dark)").addEventListener("change", render);
  }

  // Start.
  $("app").hidden = false;
  applyTheme();
  applyLang();
  bind();
  if (st.opt.onTop) setWindowOnTop(true);
  tick().then(() => {
    go(st.page);
    setTimeout(tick, 400);
    call("tolvi_app_ready").catch((e) => toast("ready: " + errorText(e)));
  });
  go(st.page);
  schedule();

  window.__sysmon = {
    S, st, views, t, nf, pct, bytes, mb, rate, bits, dur, when, hue, el, icon, sortBy, niceMax, draw, realInterfaces, localDate,
    dialog, closeDialog, toast, go, render, tick, schedule, togglePause, call, errorText, push, store, stored,
    lang: () => L,
  };
})();
