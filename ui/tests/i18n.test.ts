// Text table completeness, lookup fallbacks, start-up language choice and its memory.
import { describe, expect, it } from "vitest";
import {
  FALLBACK_LANG,
  LANG_STORAGE_KEY,
  LANGUAGES,
  TEXT_KEYS,
  TEXTS,
  detectLanguage,
  isLang,
  readStoredLanguage,
  rememberLanguage,
  translate,
  type LanguageGlobal,
  type LanguageStore,
} from "../src/app/i18n";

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

  it("falls back to English", () => {
    expect(FALLBACK_LANG).toBe("en");
    expect(LANG_STORAGE_KEY).toBe("quex-lang");
  });
});

describe("text table completeness", () => {
  it("has 83 distinct keys starting with title and ending with hk_close", () => {
    expect(new Set(TEXT_KEYS).size).toBe(83);
    expect(TEXT_KEYS[0]).toBe("title");
    expect(TEXT_KEYS[TEXT_KEYS.length - 1]).toBe("hk_close");
  });

  for (const { code } of LANGUAGES) {
    it(`${code}: carries exactly the table's keys, each a non-empty text or the count template`, () => {
      const table = TEXTS[code];
      expect(Object.keys(table).sort()).toEqual([...TEXT_KEYS].sort());
      for (const key of TEXT_KEYS) {
        const entry = table[key];
        if (key === "mermaidInfo") {
          expect(typeof entry, `${code}.${key}`).toBe("function");
        } else {
          expect(typeof entry, `${code}.${key}`).toBe("string");
          expect(String(entry).trim(), `${code}.${key}`).not.toBe("");
        }
      }
    });
  }

  it("puts the diagram count into every language's template", () => {
    for (const { code } of LANGUAGES) {
      const text = TEXTS[code].mermaidInfo(7);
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
    // Same spelling on purpose: the front-matter term, and three French words.
    const alike = new Set(["zh.fm", "de.fm", "es.fm", "fr.fm", "ru.fm", "fr.source", "fr.diag", "fr.calloutImportant"]);
    for (const { code } of LANGUAGES) {
      if (code === "en") continue;
      for (const key of TEXT_KEYS) {
        if (key === "mermaidInfo") {
          expect(TEXTS[code].mermaidInfo(3), code).not.toBe(TEXTS.en.mermaidInfo(3));
        } else if (alike.has(`${code}.${key}`)) {
          expect(TEXTS[code][key], `${code}.${key}`).toBe(TEXTS.en[key]);
        } else {
          expect(TEXTS[code][key], `${code}.${key}`).not.toBe(TEXTS.en[key]);
        }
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
    {
      lang: "en",
      key: "remoteBlockHint",
      expected: "Remote images blocked by default (anti-tracking). Allow in settings.",
      why: "blocked image",
    },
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

  it("returns a plain text for every key but the template in every language", () => {
    for (const { code } of LANGUAGES) {
      for (const key of TEXT_KEYS) {
        const text = translate(code, key);
        if (key === "mermaidInfo") expect(text).toBe(key);
        else expect(text, `${code}.${key}`).toBe(TEXTS[code][key]);
      }
    }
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
    { stored: null, browser: ["pt-BR", "ja-JP", "ja", "en"], expected: "ja", why: "the first of the desktop's languages we have" },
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
