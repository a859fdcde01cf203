// Text table completeness, lookup fallbacks, start-up language choice and its memory.
import { describe, expect, it } from "vitest";
import {
  LANG_STORAGE_KEY,
  LANGUAGES,
  TEXT_KEYS,
  TEXTS,
  detectLanguage,
  isLang,
  hostError,
  isTemplateKey,
  message,
  say,
  shortcutLabel,
  readStoredLanguage,
  rememberLanguage,
  translate,
  type LanguageGlobal,
  type LanguageStore,
  type Message,
  type PluralForms,
} from "../src/i18n";

/** The `{name}` placeholders of a template, or of all its plural forms, sorted. */
function placeholders(entry: string | PluralForms): string[] {
  const forms = typeof entry === "string" ? [entry] : Object.values(entry);
  const names = new Set(forms.flatMap((form) => [...form.matchAll(/\{(\w+)\}/g)].map((m) => m[1])));
  return [...names].sort();
}

/** An in-memory store; `failing` makes every call throw like denied storage. */
function memoryStore(initial: Record<string, string> = {}, failing = false) {
  const data = new Map(Object.entries(initial));
  const store: LanguageStore = {
    getItem(key) {
      if (failing) throw new Error("storage denied");
      return data.get(key) ?? null;
    },
    setItem(key, value) {
      if (failing) throw new Error("storage denied");
      data.set(key, value);
    },
  };
  return { store, data };
}

describe("language list", () => {
  it("has the eight codes in menu order with their own names", () => {
    expect(LANGUAGES.map((l) => [l.code, l.name])).toEqual([
      ["zh", "中文"],
      ["en", "English"],
      ["ja", "日本語"],
      ["ko", "한국어"],
      ["de", "Deutsch"],
      ["es", "Español"],
      ["fr", "Français"],
      ["ru", "Русский"],
    ]);
  });

  it("has a table for exactly the listed languages", () => {
    expect(Object.keys(TEXTS).sort()).toEqual(LANGUAGES.map((l) => l.code).sort());
  });
});

describe("text table completeness", () => {
  it("has distinct keys starting with title", () => {
    expect(new Set(TEXT_KEYS).size).toBe(TEXT_KEYS.length);
    expect(TEXT_KEYS[0]).toBe("title");
  });

  for (const { code } of LANGUAGES) {
    it(`${code}: carries exactly the table's keys, each a non-empty text, template or set of plural forms`, () => {
      const table = TEXTS[code];
      expect(Object.keys(table).sort()).toEqual([...TEXT_KEYS].sort());
      const categories = new Intl.PluralRules(code).resolvedOptions().pluralCategories;
      for (const key of TEXT_KEYS) {
        const entry: string | PluralForms = table[key];
        const forms = typeof entry === "string" ? [entry] : Object.values(entry);
        for (const form of forms) expect(form.trim(), `${code}.${key}`).not.toBe("");
        if (typeof entry !== "string") {
          expect(isTemplateKey(key), `${code}.${key} has plural forms but takes no count`).toBe(true);
          // Only the language's own categories: another one would never be chosen.
          for (const category of Object.keys(entry))
            expect(categories, `${code}.${key}.${category}`).toContain(category);
        }
      }
    });
  }

  it("gives every translation of a template the same placeholders, and plain texts none", () => {
    // Japanese counts characters instead of words: the other figure the count message carries.
    const alternatives: Partial<Record<string, string[][]>> = { stats_words: [["chars"]] };
    for (const key of TEXT_KEYS) {
      const english = placeholders(TEXTS.en[key]);
      if (isTemplateKey(key)) expect(english.length, key).toBeGreaterThan(0);
      else expect(english, key).toEqual([]);
      for (const { code } of LANGUAGES) {
        const entry: string | PluralForms = TEXTS[code][key];
        const forms = typeof entry === "string" ? [entry] : Object.values(entry);
        // Each plural form on its own carries them all: none may drop the count or a name.
        const accepted = [english, ...(alternatives[key] ?? [])];
        for (const form of forms) expect(accepted, `${code}.${key}: ${form}`).toContainEqual(placeholders(form));
      }
    }
  });

  it("puts the diagram count into every language's template", () => {
    for (const { code } of LANGUAGES) {
      const text = say(code, message("mermaidInfo", { n: 7 }));
      expect(text, code).toContain("7");
      expect(text, code).toContain("Mermaid");
    }
  });

  it("keeps product names untranslated and ends the view tooltip with the S key", () => {
    for (const { code } of LANGUAGES) {
      const t = TEXTS[code];
      expect(t.exportHtml, code).toContain("HTML");
      expect(t.exportPdf, code).toContain("PDF");
      expect(t.exportWord, code).toContain("Word");
      expect(t.copyRich, code).toContain("Word");
      expect(t.pasted, code).toContain("Markdown");
      expect(t.viewMode, code).toMatch(/[(（]S[)）]$/);
      expect(t.extRefresh, code).toMatch(/✓$/);
      expect(t.copiedBtn, code).toMatch(/✓$/);
    }
  });

  it("uses full-width brackets for the S key in Chinese and Japanese only", () => {
    const fullWidth = LANGUAGES.filter((l) => TEXTS[l.code].viewMode.endsWith("（S）")).map((l) => l.code);
    expect(fullWidth).toEqual(["zh", "ja"]);
  });

  it("translates every English text, except words the other language spells alike", () => {
    // Same spelling on purpose: the front-matter term, two French words, the size units, the
    // join made of signs only, and the four English button words the Chinese screens always had.
    const alike = new Set([
      ...["zh", "de", "es", "fr", "ru"].map((code) => `${code}.fm`),
      ...["fr.source", "fr.diag"],
      ...["zh", "de", "es", "ja", "ko"].flatMap((code) => [`${code}.sizeKB`, `${code}.sizeMB`]),
      ...LANGUAGES.map(({ code }) => `${code}.statusPair`),
      ...["zh.open", "zh.paste", "zh.renderBtn", "zh.cancel"],
      // The menu's words German and French spell as English does.
      ...["de.aboutVersion", "fr.aboutVersion", "fr.menu"],
    ]);
    for (const { code } of LANGUAGES) {
      if (code === "en") continue;
      for (const key of TEXT_KEYS) {
        const same = JSON.stringify(TEXTS[code][key]) === JSON.stringify(TEXTS.en[key]);
        expect(same, `${code}.${key}`).toBe(alike.has(`${code}.${key}`));
      }
    }
  });
});

describe("translate", () => {
  const cases: { lang: string; key: string; expected: string; why: string }[] = [
    // Looked-up keys, Chinese and English as the interface shows them.
    { lang: "zh", key: "close", expected: "关闭", why: "zh close" },
    { lang: "en", key: "close", expected: "Close", why: "en close" },
    { lang: "zh", key: "search", expected: "搜索…", why: "placeholder keeps the ellipsis" },
    { lang: "en", key: "hits", expected: "hits", why: "hit counter" },
    { lang: "zh", key: "hits", expected: "处命中", why: "hit counter zh" },
    { lang: "en", key: "rendered", expected: "Read", why: "view option" },
    { lang: "zh", key: "exportWord", expected: "导出 Word (.docx)", why: "export tooltip" },
    { lang: "en", key: "pasted", expected: "Pasted Markdown (unsaved)", why: "pasted title" },
    { lang: "zh", key: "copied_rich", expected: "已复制富文本（可粘贴到 Word / 飞书 / 邮件）", why: "rich copy" },
    { lang: "en", key: "openFail", expected: "Failed to open", why: "failed export" },
    { lang: "zh", key: "extRefresh", expected: "文件已在外部修改，自动刷新 ✓", why: "outside change" },
    { lang: "zh", key: "imgMissing", expected: "🖼️ 图片缺失", why: "missing image" },
    { lang: "en", key: "copiedBtn", expected: "Copied ✓", why: "copied button" },
    { lang: "zh", key: "viewMode", expected: "视图（S）", why: "view tooltip zh" },
    { lang: "en", key: "allowRemoteTitle", expected: "Allow remote images (may leak your IP)", why: "check box" },
    { lang: "en", key: "hk_font", expected: "Font size", why: "key hint" },
    { lang: "zh", key: "hk_close", expected: "关闭", why: "key hint zh" },
    // Telling rows of the other six languages.
    { lang: "ja", key: "rendered", expected: "閲覧", why: "ja rendered" },
    { lang: "ko", key: "viewMode", expected: "보기(S)", why: "ko half-width brackets" },
    { lang: "de", key: "exportHtml", expected: "HTML export", why: "de export" },
    { lang: "es", key: "hits", expected: "coincidencias", why: "es hits" },
    { lang: "fr", key: "hasHints", expected: "Astuces", why: "fr hints" },
    { lang: "ru", key: "split", expected: "Рядом", why: "ru split, short enough for the toolbar" },
    { lang: "ru", key: "extRefresh", expected: "Файл изменён извне, авто-обновлён ✓", why: "ru outside change" },
    { lang: "ja", key: "copyRich", expected: "リッチテキストをコピー（Word に貼付可）", why: "ja rich copy" },
    { lang: "ko", key: "remote", expected: "원격 이미지", why: "ko remote" },
    { lang: "de", key: "ready", expected: "Bereit", why: "de ready" },
    { lang: "es", key: "source", expected: "Código", why: "es source" },
    { lang: "fr", key: "safeMode", expected: "Sûr", why: "fr safe" },
    // Fallbacks.
    { lang: "pt", key: "close", expected: "Close", why: "language without a table uses English" },
    { lang: "", key: "ready", expected: "Ready", why: "empty language uses English" },
    { lang: "EN", key: "ready", expected: "Ready", why: "other letter case is not a table, English anyway" },
    { lang: "ZH", key: "close", expected: "Close", why: "upper-case code has no table" },
    { lang: "zh", key: "mermaidInfo", expected: "mermaidInfo", why: "template gives its key" },
    { lang: "en", key: "mermaidInfo", expected: "mermaidInfo", why: "template gives its key in English too" },
    { lang: "xx", key: "mermaidInfo", expected: "mermaidInfo", why: "template via the fallback" },
    { lang: "en", key: "noSuchKey", expected: "noSuchKey", why: "key in no table" },
    { lang: "xx", key: "noSuchKey", expected: "noSuchKey", why: "neither language nor key" },
    { lang: "en", key: "", expected: "", why: "empty key" },
    // Names on every object's prototype are not keys of the table.
    { lang: "en", key: "toString", expected: "toString", why: "prototype member is not an entry" },
    { lang: "zh", key: "__proto__", expected: "__proto__", why: "__proto__ is not an entry" },
    { lang: "__proto__", key: "close", expected: "Close", why: "__proto__ is not a language" },
    { lang: "constructor", key: "ready", expected: "Ready", why: "constructor is not a language" },
  ];

  for (const c of cases) {
    it(`${c.why}: translate(${JSON.stringify(c.lang)}, ${JSON.stringify(c.key)})`, () => {
      expect(translate(c.lang, c.key)).toBe(c.expected);
    });
  }

  it("returns a plain text for every key but the templates in every language", () => {
    for (const { code } of LANGUAGES) {
      for (const key of TEXT_KEYS) {
        const text = translate(code, key);
        if (isTemplateKey(key)) expect(text).toBe(key);
        else expect(text, `${code}.${key}`).toBe(TEXTS[code][key]);
      }
    }
  });
});

describe("say", () => {
  // Chinese reads exactly as the viewer has always shown it.
  const chinese: [Message, string][] = [
    [
      message("fileOpened", {
        name: "a.md",
        encoding: "UTF-8",
        size: message("sizeKB", { n: { decimal: 0.05, digits: 1 } }),
      }),
      "已打开 a.md（UTF-8，0.1 KB）",
    ],
    [message("openFailed", { error: "Desktop only" }), "打开失败：Desktop only"],
    [message("render_done", { ms: 62, words: message("stats_words", { n: 506, chars: 0 }) }), "渲染完成 62ms · 506 字"],
    [message("searchLine", { n: 22, text: "x" }), "第 22 行：x"],
    [message("unclosedFence"), "检测到未闭合的代码围栏（```），已按文档末尾闭合处理"],
    [message("mermaidInfo", { n: 2 }), "包含 2 个 Mermaid 图表，将异步渲染"],
    [message("fmDetected"), "检测到 Front Matter，已显示在文档上方"],
    [message("home_subtitle"), "像打开 PDF 一样打开 Markdown"],
    [message("home_hint"), "把 .md 文件拖到窗口任意位置"],
    [message("home_or"), "或"],
    [message("open"), "Open"],
    [message("paste"), "Paste Markdown"],
    [message("pasteHere"), "把 Markdown 粘贴到这里…"],
    [message("renderBtn"), "Preview"],
    [message("cancel"), "Cancel"],
    [message("webPreviewOpen"), "网页预览模式请使用「Paste Markdown」；桌面版支持Open。"],
    [message("statusLocal"), "本地渲染 · 默认阻止脚本与远程资源"],
    [message("toTop"), "回到顶部"],
    [message("lightboxHelp"), "滚轮、+/− 或双击缩放 · 拖动移动 · 点击图片以外或按 Esc 关闭"],
    [message("openLink"), "打开外部链接？"],
    [message("targetDomain"), "目标域名："],
    [message("copy"), "复制"],
    [message("diagramLoading"), "图表渲染中…"],
    [message("diagramFailed"), "⚠️ 图表渲染失败（点击查看源码）"],
  ];
  it.each(chinese)("zh: %j", (m, text) => expect(say("zh", m)).toBe(text));

  it("formats figures and plural forms with the language's own rules", () => {
    const words = (lang: string, n: number) => say(lang, message("stats_words", { n, chars: 0 }));
    expect([1, 2, 5, 21, 1000].map((n) => words("ru", n))).toEqual([
      "1 слово",
      "2 слова",
      "5 слов",
      "21 слово",
      "1\u00a0000 слов",
    ]);
    expect([1, 2, 1000].map((n) => words("en", n))).toEqual(["1 word", "2 words", "1,000 words"]);
    expect(words("de", 12345)).toBe("12.345 Wörter");
    expect(words("zh", 12345)).toBe("12345 字");
    expect(say("xx", message("stats_words", { n: 1, chars: 0 }))).toBe("1 word");
  });

  it("words the host's errors in the reader's language, keeping Chinese and the detail as they are", () => {
    const cases: [string, string, string][] = [
      [
        "无法读取文件: No such file or directory (os error 2)",
        "zh",
        "打开失败：无法读取文件: No such file or directory (os error 2)",
      ],
      [
        "无法读取文件: No such file or directory (os error 2)",
        "en",
        "Failed to open: Cannot read the file: No such file or directory (os error 2)",
      ],
      ["不是文本文件: /a/b.png", "de", "Öffnen fehlgeschlagen: Keine Textdatei: /a/b.png"],
      ["Desktop only", "zh", "打开失败：Desktop only"],
      ["Desktop only", "fr", "Échec de l'ouverture : Application de bureau uniquement"],
      ["unknown command: x", "en", "Failed to open: unknown command: x"],
      ["无法读取文件:without space", "en", "Failed to open: 无法读取文件:without space"],
    ];
    for (const [error, lang, text] of cases) {
      expect(say(lang, message("openFailed", { error: hostError(error) })), `${lang}: ${error}`).toBe(text);
    }
  });

  it("puts values in once: a placeholder inside a value stays as written", () => {
    expect(say("en", message("openFailed", { error: "{error} {n}" }))).toBe("Failed to open: {error} {n}");
  });
});

describe("shortcutLabel", () => {
  it("names Ctrl on Linux and Windows and ⌘ on macOS", () => {
    expect(shortcutLabel("F", "Linux x86_64")).toBe("Ctrl+F");
    expect(shortcutLabel("F", "Win32")).toBe("Ctrl+F");
    expect(shortcutLabel("F", "MacIntel")).toBe("⌘F");
    expect(shortcutLabel("F", "macOS")).toBe("⌘F");
  });
});

describe("detectLanguage", () => {
  const cases: { stored: string | null; browser: string | null; expected: string; why: string }[] = [
    { stored: null, browser: "zh-TW", expected: "zh", why: "regional Chinese gives zh" },
    { stored: null, browser: "zh-CN", expected: "zh", why: "mainland Chinese gives zh" },
    { stored: null, browser: "pt-BR", expected: "en", why: "unsupported browser language" },
    { stored: null, browser: "", expected: "en", why: "empty browser language" },
    { stored: null, browser: null, expected: "en", why: "no browser language" },
    { stored: null, browser: "DE-de", expected: "de", why: "browser tag is lower-cased" },
    { stored: null, browser: "ja", expected: "ja", why: "bare code" },
    { stored: null, browser: "fr-CA", expected: "fr", why: "cut to two letters" },
    { stored: null, browser: "k", expected: "en", why: "one letter matches nothing" },
    { stored: "ru", browser: "de-DE", expected: "ru", why: "stored code wins" },
    { stored: "zh", browser: "en-US", expected: "zh", why: "stored zh wins over English browser" },
    { stored: "xx", browser: "de-DE", expected: "de", why: "unknown stored code is ignored" },
    { stored: "EN", browser: "ko-KR", expected: "ko", why: "stored code compared exactly" },
    { stored: "en-US", browser: "es-ES", expected: "es", why: "stored value is not cut" },
    { stored: " fr", browser: "ja-JP", expected: "ja", why: "stored value is not trimmed" },
    { stored: "", browser: "ru-RU", expected: "ru", why: "empty stored value" },
    { stored: "xx", browser: "pt-BR", expected: "en", why: "neither usable" },
  ];
  const lists: { stored: string | null; browser: string[]; expected: string; why: string }[] = [
    {
      stored: null,
      browser: ["pt-BR", "ja-JP", "ja", "en"],
      expected: "ja",
      why: "the first of the desktop's languages we have",
    },
    { stored: null, browser: ["de-AT", "fr"], expected: "de", why: "the first one, when we have it" },
    { stored: null, browser: ["pt", "sv"], expected: "en", why: "none we have" },
    { stored: null, browser: [], expected: "en", why: "an empty list" },
    { stored: "ko", browser: ["ja", "de"], expected: "ko", why: "a stored choice still wins" },
  ];
  for (const c of lists) {
    it(`${c.why}: languages ${JSON.stringify(c.browser)}`, () => {
      expect(detectLanguage(c.stored, c.browser)).toBe(c.expected);
    });
  }

  for (const c of cases) {
    it(`${c.why}: stored ${JSON.stringify(c.stored)}, browser ${JSON.stringify(c.browser)}`, () => {
      expect(detectLanguage(c.stored, c.browser)).toBe(c.expected);
    });
  }

  it("reads local storage and the navigator language when given nothing", () => {
    localStorage.setItem(LANG_STORAGE_KEY, "ko");
    try {
      expect(detectLanguage()).toBe("ko");
      localStorage.setItem(LANG_STORAGE_KEY, "nope");
      // jsdom's navigator language is English.
      expect(navigator.language.slice(0, 2)).toBe("en");
      expect(detectLanguage()).toBe("en");
    } finally {
      localStorage.removeItem(LANG_STORAGE_KEY);
    }
  });
});

describe("remembering the language", () => {
  it("stores the code under quex-lang and publishes it on the target", () => {
    const { store, data } = memoryStore();
    const target: LanguageGlobal = {};
    rememberLanguage("fr", store, target);
    expect(data.get("quex-lang")).toBe("fr");
    expect(target.__QUEX_LANG__).toBe("fr");
    rememberLanguage("zh", store, target);
    expect(data.get("quex-lang")).toBe("zh");
    expect(target.__QUEX_LANG__).toBe("zh");
  });

  it("still publishes the code when storage refuses the write", () => {
    const { store } = memoryStore({}, true);
    const target: LanguageGlobal = {};
    expect(() => rememberLanguage("de", store, target)).not.toThrow();
    expect(target.__QUEX_LANG__).toBe("de");
  });

  it("reads nothing from failing or missing storage", () => {
    expect(readStoredLanguage(memoryStore({ "quex-lang": "ja" }, true).store)).toBeNull();
    expect(readStoredLanguage(null)).toBeNull();
    expect(readStoredLanguage(memoryStore({ "quex-lang": "ja" }).store)).toBe("ja");
  });

  it("makes a later start use the stored code even when the browser language changed", () => {
    const { store } = memoryStore();
    const first = detectLanguage(readStoredLanguage(store), "es-MX");
    rememberLanguage(first, store, {});
    expect(detectLanguage(readStoredLanguage(store), "ja-JP")).toBe("es");
  });

  it("defaults to the page's own local storage and window", () => {
    try {
      rememberLanguage("ja");
      expect(localStorage.getItem("quex-lang")).toBe("ja");
      expect(window.__QUEX_LANG__).toBe("ja");
    } finally {
      localStorage.removeItem("quex-lang");
      delete window.__QUEX_LANG__;
    }
  });

  it("accepts only the eight exact codes as languages", () => {
    const cases: [unknown, boolean][] = [
      ["zh", true],
      ["ru", true],
      ["EN", false],
      ["en-US", false],
      ["", false],
      [null, false],
      [42, false],
      ["toString", false],
    ];
    for (const [value, expected] of cases) expect(isLang(value), String(value)).toBe(expected);
  });
});
