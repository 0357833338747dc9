<?xml version="1.0" encoding="UTF-8"?>
<!--
  Documents one W3C XML Schema as a single HTML page: the schema's own
  properties, then its global elements, attributes, complex types, simple
  types, model groups and attribute groups, each with its annotations, its
  content (child elements, attributes, facets) and links to the global
  components it names.

  Every text taken from the schema is written as text (names, values and the
  string value of annotations), never as markup, so the output method escapes
  it; markup inside xs:documentation shows as its text.
-->
<xsl:stylesheet version="2.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                xmlns:doc="urn:tesloom:xs3p"
                exclude-result-prefixes="xs doc">

  <xsl:output method="html" version="5.0" encoding="UTF-8" indent="yes"/>

  <xsl:variable name="schema" select="/xs:schema"/>

  <xsl:variable name="sections" as="element()*">
    <doc:section kind="element" title="Elements"/>
    <doc:section kind="attribute" title="Attributes"/>
    <doc:section kind="complexType" title="Complex types"/>
    <doc:section kind="simpleType" title="Simple types"/>
    <doc:section kind="group" title="Model groups"/>
    <doc:section kind="attributeGroup" title="Attribute groups"/>
  </xsl:variable>

  <!-- The local part of a QName text ("tns:Item" gives "Item"). -->
  <xsl:function name="doc:local" as="xs:string">
    <xsl:param name="qname" as="xs:string?"/>
    <xsl:sequence select="if (contains($qname, ':')) then substring-after($qname, ':')
                          else string($qname)"/>
  </xsl:function>

  <!-- The anchor of a global component of `kind` named `name`. -->
  <xsl:function name="doc:anchor" as="xs:string">
    <xsl:param name="kind" as="xs:string"/>
    <xsl:param name="name" as="xs:string?"/>
    <xsl:sequence select="concat($kind, '_', encode-for-uri(string($name)))"/>
  </xsl:function>

  <xsl:template match="/">
    <xsl:choose>
      <xsl:when test="$schema">
        <xsl:apply-templates select="$schema"/>
      </xsl:when>
      <xsl:otherwise>
        <html lang="en">
          <head><title>Not an XML Schema</title></head>
          <body><p>The document is not an XML Schema: its root element is
            <code><xsl:value-of select="name(/*)"/></code>.</p></body>
        </html>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="xs:schema">
    <xsl:variable name="file" select="tokenize(document-uri(/), '/')[last()]"/>
    <html lang="en">
      <head>
        <title>Schema documentation<xsl:if test="$file">: <xsl:value-of select="$file"/></xsl:if></title>
        <style>
          body { font-family: sans-serif; margin: 2em; color: #222; }
          h2 { border-bottom: 1px solid #999; margin-top: 2em; }
          .component { border: 1px solid #ccc; border-radius: 4px; padding: 0.5em 1em; margin: 1em 0; }
          .component h3 { margin: 0.2em 0; font-family: monospace; }
          table { border-collapse: collapse; margin: 0.5em 0; }
          th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; text-align: left; vertical-align: top; }
          th { background: #eee; }
          .doc { white-space: pre-wrap; margin: 0.3em 0; }
          code { font-family: monospace; }
        </style>
      </head>
      <body>
        <h1>Schema documentation<xsl:if test="$file">: <xsl:value-of select="$file"/></xsl:if></h1>
        <table>
          <tr><th>Target namespace</th>
            <td><xsl:value-of select="if (@targetNamespace) then @targetNamespace else '(none)'"/></td></tr>
          <xsl:for-each select="@version, @elementFormDefault, @attributeFormDefault,
                                @blockDefault, @finalDefault">
            <tr><th><xsl:value-of select="local-name()"/></th><td><xsl:value-of select="."/></td></tr>
          </xsl:for-each>
          <xsl:for-each select="xs:import | xs:include | xs:redefine">
            <tr><th><xsl:value-of select="local-name()"/></th>
              <td><xsl:value-of select="string-join((@namespace, @schemaLocation), ' ')"/></td></tr>
          </xsl:for-each>
        </table>
        <xsl:apply-templates select="xs:annotation"/>

        <h2>Contents</h2>
        <ul>
          <xsl:for-each select="$sections">
            <xsl:variable name="kind" select="@kind"/>
            <xsl:variable name="components" select="$schema/*[local-name() = $kind][@name]"/>
            <xsl:if test="$components">
              <li><a href="#section_{$kind}"><xsl:value-of select="@title"/></a>
                (<xsl:value-of select="count($components)"/>)
                <ul>
                  <xsl:for-each select="$components">
                    <li><a href="#{doc:anchor($kind, @name)}"><xsl:value-of select="@name"/></a></li>
                  </xsl:for-each>
                </ul>
              </li>
            </xsl:if>
          </xsl:for-each>
        </ul>

        <xsl:for-each select="$sections">
          <xsl:variable name="kind" select="@kind"/>
          <xsl:variable name="components" select="$schema/*[local-name() = $kind][@name]"/>
          <xsl:if test="$components">
            <h2 id="section_{$kind}"><xsl:value-of select="@title"/></h2>
            <xsl:apply-templates select="$components" mode="global"/>
          </xsl:if>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>

  <!-- One global component. -->
  <xsl:template match="xs:*" mode="global">
    <div class="component" id="{doc:anchor(local-name(), @name)}">
      <h3><xsl:value-of select="concat(local-name(), ' ', @name)"/></h3>
      <xsl:call-template name="properties"/>
      <xsl:apply-templates select="xs:annotation"/>
      <xsl:call-template name="content"/>
    </div>
  </xsl:template>

  <!-- The attributes of a declaration or definition that say what it is. -->
  <xsl:template name="properties">
    <xsl:variable name="shown" select="@* except (@name, @id)"/>
    <xsl:if test="$shown">
      <table>
        <xsl:for-each select="$shown">
          <tr><th><xsl:value-of select="local-name()"/></th>
            <td><xsl:call-template name="reference"/></td></tr>
        </xsl:for-each>
      </table>
    </xsl:if>
  </xsl:template>

  <!-- An attribute's value, linked when it names a global component of this schema. -->
  <xsl:template name="reference">
    <xsl:variable name="name" select="local-name()"/>
    <xsl:variable name="kinds" select="if ($name = ('type', 'base', 'itemType'))
                                       then ('complexType', 'simpleType')
                                       else if ($name = ('ref', 'substitutionGroup'))
                                       then (if (parent::xs:attribute) then 'attribute'
                                             else if (parent::xs:group) then 'group'
                                             else if (parent::xs:attributeGroup) then 'attributeGroup'
                                             else 'element')
                                       else ()"/>
    <xsl:variable name="value" select="string(.)"/>
    <xsl:variable name="target"
                  select="($schema/*[local-name() = $kinds][@name = doc:local($value)])[1]"/>
    <xsl:choose>
      <xsl:when test="$target">
        <a href="#{doc:anchor(local-name($target), $target/@name)}"><code><xsl:value-of select="$value"/></code></a>
      </xsl:when>
      <xsl:when test="$name = 'memberTypes'">
        <xsl:for-each select="tokenize(normalize-space($value), ' ')">
          <xsl:variable name="member" select="."/>
          <xsl:variable name="type" select="($schema/xs:simpleType[@name = doc:local($member)])[1]"/>
          <xsl:choose>
            <xsl:when test="$type"><a href="#{doc:anchor('simpleType', $type/@name)}"><code><xsl:value-of select="$member"/></code></a></xsl:when>
            <xsl:otherwise><code><xsl:value-of select="$member"/></code></xsl:otherwise>
          </xsl:choose>
          <xsl:text> </xsl:text>
        </xsl:for-each>
      </xsl:when>
      <xsl:otherwise><code><xsl:value-of select="$value"/></code></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Annotations: each documentation and appinfo as plain text. -->
  <xsl:template match="xs:annotation">
    <xsl:for-each select="xs:documentation">
      <div class="doc"><xsl:if test="@xml:lang">[<xsl:value-of select="@xml:lang"/>] </xsl:if><xsl:value-of select="normalize-space(.)"/></div>
    </xsl:for-each>
    <xsl:for-each select="xs:appinfo[normalize-space(.)]">
      <div class="doc">appinfo: <xsl:value-of select="normalize-space(.)"/></div>
    </xsl:for-each>
  </xsl:template>

  <!-- What a component holds: derivation, child elements, attributes, facets. -->
  <xsl:template name="content">
    <!-- What lies inside a local element declaration below this component
         belongs to that declaration, not to this component. -->
    <xsl:variable name="me" select="."/>
    <xsl:variable name="derivation"
                  select="$me//(xs:extension | xs:restriction | xs:list | xs:union)
                          [empty(ancestor::xs:element[. &gt;&gt; $me])]
                          [empty(ancestor::xs:attribute[. &gt;&gt; $me])]"/>
    <xsl:for-each select="$derivation">
      <p><xsl:value-of select="local-name()"/><xsl:if test="@base | @itemType | @memberTypes">
        of <xsl:for-each select="@base | @itemType | @memberTypes"><xsl:call-template name="reference"/></xsl:for-each></xsl:if></p>
    </xsl:for-each>

    <xsl:variable name="children"
                  select="$me//(xs:element | xs:group[@ref] | xs:any)
                          [empty(ancestor::xs:element[. &gt;&gt; $me])]"/>
    <xsl:if test="$children">
      <h4>Child elements</h4>
      <table>
        <tr><th>Element</th><th>Type</th><th>Occurs</th><th>Documentation</th></tr>
        <xsl:for-each select="$children">
          <tr>
            <td><xsl:choose>
              <xsl:when test="@ref"><xsl:for-each select="@ref"><xsl:call-template name="reference"/></xsl:for-each></xsl:when>
              <xsl:when test="self::xs:any"><code>any <xsl:value-of select="@namespace"/></code></xsl:when>
              <xsl:otherwise><code><xsl:value-of select="@name"/></code></xsl:otherwise>
            </xsl:choose></td>
            <td><xsl:for-each select="@type"><xsl:call-template name="reference"/></xsl:for-each>
              <xsl:if test="not(@type) and (xs:complexType | xs:simpleType)">(local type)</xsl:if></td>
            <td><xsl:value-of select="concat(if (@minOccurs) then @minOccurs else '1', '..',
                                             if (@maxOccurs) then @maxOccurs else '1')"/></td>
            <td><xsl:apply-templates select="xs:annotation"/>
              <!-- A local type is documented where it is declared. -->
              <xsl:if test="self::xs:element[not(@type)][xs:complexType | xs:simpleType]">
                <xsl:call-template name="content"/>
              </xsl:if></td>
          </tr>
        </xsl:for-each>
      </table>
    </xsl:if>

    <xsl:variable name="attributes"
                  select="$me//(xs:attribute | xs:attributeGroup[@ref] | xs:anyAttribute)
                          [empty(ancestor::xs:element[. &gt;&gt; $me])]
                          [empty(ancestor::xs:attribute[. &gt;&gt; $me])]"/>
    <xsl:if test="$attributes">
      <h4>Attributes</h4>
      <table>
        <tr><th>Attribute</th><th>Type</th><th>Use</th><th>Default / fixed</th><th>Documentation</th></tr>
        <xsl:for-each select="$attributes">
          <tr>
            <td><xsl:choose>
              <xsl:when test="@ref"><xsl:for-each select="@ref"><xsl:call-template name="reference"/></xsl:for-each></xsl:when>
              <xsl:when test="self::xs:anyAttribute"><code>any <xsl:value-of select="@namespace"/></code></xsl:when>
              <xsl:otherwise><code><xsl:value-of select="@name"/></code></xsl:otherwise>
            </xsl:choose></td>
            <td><xsl:for-each select="@type"><xsl:call-template name="reference"/></xsl:for-each></td>
            <td><xsl:value-of select="if (@use) then @use else if (self::xs:attribute) then 'optional' else ''"/></td>
            <td><xsl:value-of select="string-join((@default, @fixed), ' ')"/></td>
            <td><xsl:apply-templates select="xs:annotation"/></td>
          </tr>
        </xsl:for-each>
      </table>
    </xsl:if>

    <xsl:variable name="facets"
                  select="$derivation/xs:*[not(self::xs:annotation or self::xs:simpleType or self::xs:complexType
                          or self::xs:sequence or self::xs:choice or self::xs:all or self::xs:group
                          or self::xs:attribute or self::xs:attributeGroup or self::xs:anyAttribute)]"/>
    <xsl:if test="$facets">
      <h4>Facets</h4>
      <table>
        <tr><th>Facet</th><th>Value</th><th>Documentation</th></tr>
        <xsl:for-each select="$facets">
          <tr><td><xsl:value-of select="local-name()"/></td><td><code><xsl:value-of select="@value"/></code></td>
            <td><xsl:apply-templates select="xs:annotation"/></td></tr>
        </xsl:for-each>
      </table>
    </xsl:if>
  </xsl:template>

</xsl:stylesheet>
