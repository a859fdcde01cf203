// Footnotes: marked-footnote with its default options, plus an indexed reference look-up.
import markedFootnote from "marked-footnote";
import type { Footnote, FootnoteRef, Footnotes } from "marked-footnote";
import type { MarkedExtension, TokenizerAndRendererExtension, TokenizerThis } from "marked";
import { anchoredRule } from "./anchoredRules";

const REFERENCE = anchoredRule(/^\[\^([^\]\n]+)\]/);
const INDEX = Symbol("footnote index");

interface LabelIndex {
  definitions: Footnote[];
  indexed: number;
  first: Map<string, Footnote>;
}

type IndexedFootnotes = Footnotes & { [INDEX]?: LabelIndex };

function isFootnotes(token: unknown): token is IndexedFootnotes {
  return typeof token === "object" && token !== null && "type" in token && token.type === "footnotes" &&
    "rawItems" in token && Array.isArray(token.rawItems) && "items" in token && Array.isArray(token.items);
}

// The first definition of `label`. Definitions are only ever appended during a parse, and each
// parse starts a new list, so the index follows the list it was built for.
function firstDefinition(footnotes: IndexedFootnotes, label: string): Footnote | undefined {
  let index = footnotes[INDEX];
  if (!index || index.definitions !== footnotes.rawItems) {
    index = { definitions: footnotes.rawItems, indexed: 0, first: new Map() };
    footnotes[INDEX] = index;
  }
  for (; index.indexed < index.definitions.length; index.indexed++) {
    const item = index.definitions[index.indexed];
    if (item && !index.first.has(item.label)) index.first.set(item.label, item);
  }
  return index.first.get(label);
}

/**
 * Footnote references with the extension's own token and numbering, found through a label index.
 * The extension scans every definition at every reference, which is quadratic in the number of
 * footnotes; this tokenizer runs first and hands back to it whenever its state is not as expected.
 */
const indexedReference = {
  name: "footnoteRefIndexed",
  level: "inline" as const,
  tokenizer(this: TokenizerThis, src: string): FootnoteRef | undefined {
    if (src.charCodeAt(0) !== 91 || src.charCodeAt(1) !== 94) return undefined;
    const match = REFERENCE.exec(src);
    const footnotes = this.lexer.tokens[0];
    if (!match || match[1] === undefined || !isFootnotes(footnotes)) return undefined;
    const definition = firstDefinition(footnotes, match[1]);
    if (!definition) return undefined;
    const ref: FootnoteRef = { type: "footnoteRef", raw: match[0], index: definition.refs.length, id: "", label: match[1] };
    const first = definition.refs[0];
    if (first) {
      ref.id = first.id;
    } else {
      footnotes.items.push(definition);
      ref.id = String(footnotes.items.length);
    }
    definition.refs.push(ref);
    return ref;
  },
};

/**
 * The extension's definition tokenizer, asked only where a definition can start. It runs at every
 * block, and its "^" pattern fails only after a scan of the rest of the text in some engines. Its
 * first call in a parse must still happen at the first block: that call puts the footnotes token
 * at the head of the token list, where the references look for it.
 */
function withCheapDefinitionStart(extension: MarkedExtension): MarkedExtension {
  const wrap = (ext: TokenizerAndRendererExtension): TokenizerAndRendererExtension => {
    if (ext.name !== "footnote" || !("tokenizer" in ext) || !ext.tokenizer) return ext;
    const tokenizer = ext.tokenizer;
    return {
      ...ext,
      tokenizer(src, tokens) {
        const started = isFootnotes(this.lexer.tokens[0]);
        if (started && (src.charCodeAt(0) !== 91 || src.charCodeAt(1) !== 94)) return undefined;
        return tokenizer.call(this, src, tokens);
      },
    };
  };
  return { ...extension, extensions: extension.extensions?.map(wrap) ?? null };
}

/** The footnote extension; it keeps per-parse state, so a page sets up exactly one. */
export function footnotes(): MarkedExtension[] {
  return [withCheapDefinitionStart(markedFootnote()), { extensions: [indexedReference] }];
}
