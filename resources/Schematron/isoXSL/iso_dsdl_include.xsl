<?xml version="1.0" encoding="UTF-8"?>
<!--
  First step of Schematron compilation: resolves inclusions.

  Every sch:include is replaced by the element its href names: the root
  element of that document, or, with a fragment ("rules.sch#id"), the element
  of that id. An included sch:schema contributes its children. Every
  sch:extends with an href is replaced by the children of the element it
  names. Included documents may include others; their references resolve
  against their own location. Everything else is copied as it is.

  Works for ISO Schematron and Schematron 1.5 schemas alike.
-->
<xsl:stylesheet version="2.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:xs="http://www.w3.org/2001/XMLSchema"
    xmlns:q="urn:x-quorrimark:schematron"
    exclude-result-prefixes="xs q">

  <xsl:output method="xml" encoding="UTF-8"/>

  <!-- Deeper nesting than this is taken for a cycle of inclusions. -->
  <xsl:variable name="q:max-depth" select="40" as="xs:integer"/>

  <!-- Ends the transformation with an error whose text says what is wrong. -->
  <xsl:function name="q:fail">
    <xsl:param name="text" as="xs:string"/>
    <xsl:sequence select="error(QName('urn:x-quorrimark:schematron', 'q:schema'), $text)"/>
  </xsl:function>

  <xsl:function name="q:is-sch" as="xs:boolean">
    <xsl:param name="node" as="node()"/>
    <xsl:param name="name" as="xs:string"/>
    <xsl:sequence select="$node instance of element() and local-name($node) = $name and
        namespace-uri($node) = ('http://purl.oclc.org/dsdl/schematron',
                                'http://www.ascc.net/xml/schematron')"/>
  </xsl:function>

  <!-- The element an href names, relative to the referring element. -->
  <xsl:function name="q:target" as="element()">
    <xsl:param name="reference" as="element()"/>
    <xsl:variable name="href" select="normalize-space($reference/@href)"/>
    <xsl:variable name="file" select="if (contains($href, '#')) then substring-before($href, '#') else $href"/>
    <xsl:variable name="fragment" select="substring-after($href, '#')"/>
    <xsl:variable name="document"
        select="if ($file = '') then root($reference) else doc(resolve-uri($file, base-uri($reference)))"/>
    <xsl:variable name="found"
        select="if ($fragment = '') then $document/* else ($document//*[@id = $fragment])[1]"/>
    <xsl:if test="empty($found)">
      <xsl:sequence select="q:fail(concat('Schematron inclusion not found: ', $href, ''))"/>
    </xsl:if>
    <xsl:sequence select="$found"/>
  </xsl:function>

  <xsl:template match="/">
    <xsl:apply-templates select="node()">
      <xsl:with-param name="depth" select="0" tunnel="yes"/>
    </xsl:apply-templates>
  </xsl:template>

  <xsl:template match="@* | node()">
    <xsl:copy>
      <xsl:apply-templates select="@* | node()"/>
    </xsl:copy>
  </xsl:template>

  <xsl:template match="*[q:is-sch(., 'include')]">
    <xsl:param name="depth" as="xs:integer" tunnel="yes"/>
    <xsl:if test="$depth ge $q:max-depth">
      <xsl:sequence select="q:fail(concat('Schematron inclusions nest too deep (a cycle?) at: ', @href, ''))"/>
    </xsl:if>
    <xsl:variable name="target" select="q:target(.)"/>
    <xsl:apply-templates select="if (q:is-sch($target, 'schema')) then $target/* else $target">
      <xsl:with-param name="depth" select="$depth + 1" tunnel="yes"/>
    </xsl:apply-templates>
  </xsl:template>

  <xsl:template match="*[q:is-sch(., 'extends')][@href]">
    <xsl:param name="depth" as="xs:integer" tunnel="yes"/>
    <xsl:if test="$depth ge $q:max-depth">
      <xsl:sequence select="q:fail(concat('Schematron inclusions nest too deep (a cycle?) at: ', @href, ''))"/>
    </xsl:if>
    <xsl:apply-templates select="q:target(.)/node()">
      <xsl:with-param name="depth" select="$depth + 1" tunnel="yes"/>
    </xsl:apply-templates>
  </xsl:template>

</xsl:stylesheet>
